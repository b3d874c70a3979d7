// The flags of the command-line front end and what they set.
#pragma once

#include <string>
#include <vector>

#include "../engine/request/cleaning_options.h"
#include "duration.h"

struct CommandLine {
    enum class Action { Clean, Help, Version, UsageError };

    Action action = Action::Clean;
    CleaningOptions options;           // the dialog's defaults, changed by the flags
    bool haveDirectory = false;        // an empty DIRECTORY counts as given, and is refused
    std::vector<CString> directories;  // every DIRECTORY, in the order given; the first also in options
    CString error;                     // for UsageError: what was wrong, one line

    bool dryRun = false;    // -n, --dry-run
    bool trash = false;     // --trash
    bool limitAge = false;  // --older-than DURATION
    Duration olderThan;
    CString logFile;                // --log-file=PATH; empty: "Cleaning Log.txt" here
    bool summary = false;           // -s, --summary
    bool json = false;              // --json
    bool quiet = false;             // -q, --quiet: no line per deletion on standard output
    bool includeTracked = false;    // --include-tracked: no guard over the files git tracks
    bool includeUntracked = false;  // --include-untracked: new work outside build output goes too
    bool ignoredOnly = false;       // --ignored-only: in a git work tree, only what git ignores
    bool yes = false;               // -y, --yes: no question on a terminal
    bool byProject = false;         // -p, --by-project: the table per project at the end
    bool interactive = false;       // -i, --interactive: a question per project first

    bool modern = false;                 // --modern
    unsigned alsoKinds = 0;              // --also KIND, as RuleBit of each
    std::vector<CString> outputFolders;  // --output-folder NAME
    std::vector<CString> excludes;       // --exclude PATTERN
    std::vector<CString> excludesTyped;  // the same as typed, for messages (CheckExcludes)
    std::size_t excludesFromConfig = 0;  // how many of them, the first, the config file gave
    int jobs = 0;                        // -j, --jobs N: threads that delete; 0 when not given
    unsigned gitTimeout = 60;            // --git-timeout SECONDS: how long git may take to answer
    CString git;                         // --git PATH: the git to run; empty: TARNWICK_GIT, else looked up
    bool crossFileSystems = false;       // --cross-file-systems: mounts inside DIRECTORY are entered
    bool logsToFileLater = false;        // not a flag: a preview's run writes the log file
    bool previewed = false;              // not a flag: the question's preview was shown
    bool noConfig = false;               // --no-config: the config file is not read
};

// The most threads --jobs may ask for.
const int kMostJobs = 64;
// The longest --git-timeout: a day.
const unsigned kMostGitTimeout = 86400;

// The arguments of main; without `complete`, CheckComplete is left to
// the caller, who may have more options to add.
CommandLine ParseCommandLine(int argc, const char* const argv[], bool complete = true);

// Parses `arguments` (no program name before them) onto `line`, as the
// command line's own options would be: what they set is added to what
// `line` has. Each argument that is no option goes to line.directories.
// On a bad option `line` becomes a UsageError; --help and --version set
// its action. `taken`, when given, gets the long name of each option taken.
void ParseArguments(CommandLine& line, const std::vector<std::string>& arguments,
                    std::vector<std::string>* taken = nullptr);

// The checks once every argument is in: a DIRECTORY given, none empty,
// --also only with --modern.
void CheckComplete(CommandLine& line);

// An argument as typed (a path, an option), in a message: in single
// quotes, or quoted with C escapes when it holds a control character or a
// double quote (QuotedPath), so that it cannot break the message's line.
std::string ShownArgument(const char* argument);

extern const char kUsage[];
extern const std::string kHelp;  // one screen, its option lines made from the option table
