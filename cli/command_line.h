// The flags of the command-line front end and what they set.
#pragma once

#include "../engine/cleaning_options.h"
#include "duration.h"

#include <string>

struct CommandLine {
    enum class Action { Clean, Help, Version, UsageError };

    Action action = Action::Clean;
    CleaningOptions options;     // the dialog's defaults, changed by the flags
    bool haveDirectory = false;  // an empty DIRECTORY counts as given
    CString error;               // for UsageError: what was wrong, one line

    bool dryRun = false;      // -n, --dry-run
    bool trash = false;       // --trash
    bool limitAge = false;    // --older-than DURATION
    Duration olderThan;
    bool summary = false;     // -s, --summary
    bool json = false;        // --json
    bool quiet = false;       // -q, --quiet: no line per deletion on standard output
    CString logFile;          // --log-file=PATH; empty: "Cleaning Log.txt" here
};

CommandLine ParseCommandLine(int argc, const char* const argv[]);

extern const char kUsage[];
extern const std::string kHelp;  // one screen, its option lines made from the option table
