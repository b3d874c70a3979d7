#include "command_line.h"

#include <getopt.h>

#include <cstring>
#include <string>
#include <vector>

#include "../engine/file_category.h"
#include "../engine/quoted_path.h"
#include "platform.h"

const char kUsage[] = "usage: " TARNWICK_COMMAND " [OPTION]... DIRECTORY";

namespace {

// What each option sets; the values past the ASCII letters are for the
// options that have no short form.
enum OptionId : int {
    kDryRun = 'n',
    kSummary = 's',
    kQuiet = 'q',
    kJobs = 'j',
    kHelpOption = 'h',
    kVersionOption = 'V',
    kTrash = 256,
    kOlderThan,
    kJson,
    kNoRelease,
    kNoDebug,
    kKeepEmpty,
    kSkip,
    kLogFile,
};

// A number of the platform's, in the help's text.
#define TARNWICK_TEXT_OF(number) #number
#define TARNWICK_TEXT(number) TARNWICK_TEXT_OF(number)

// Every option, once: it drives the parsing and the option lines of --help.
// A dozen entries, their fields in the order a reader wants them.
struct OptionEntry {  // NOLINT(clang-analyzer-optin.performance.Padding)
    OptionId id;
    const char* name;
    int hasArg;           // no_argument, required_argument or optional_argument
    const char* argName;  // in the help and in the messages
    const char* help;     // '\n' starts a continuation line; null: on the line before, sharing its text
};

const OptionEntry kOptions[] = {
    {kDryRun, "dry-run", no_argument, nullptr, "list what would be deleted and change nothing"},
    {kTrash, "trash", no_argument, nullptr, "move to " TARNWICK_TRASH_NAME " instead of deleting"},
    {kOlderThan, "older-than", required_argument, "DURATION",
     "leave alone what changed less than DURATION ago:\n12h, 30d, 2w, 6m (months), 1y"},
    {kSummary, "summary", no_argument, nullptr, "counts and sizes on standard error at the end"},
    {kQuiet, "quiet", no_argument, nullptr, "no line per deletion; messages, failures, summary stay"},
    {kJson, "json", no_argument, nullptr, "one JSON object per line instead of the text lines"},
    {kNoRelease, "no-release", no_argument, nullptr, "walk Release folders instead of emptying and removing them"},
    {kNoDebug, "no-debug", no_argument, nullptr, "walk Debug folders instead of emptying and removing them"},
    {kKeepEmpty, "keep-empty", no_argument, nullptr, "empty Release and Debug folders but keep the folders"},
    {kSkip, "skip", required_argument, "CATEGORY",
     "keep one kind of file; may be repeated: compiling (.bsc\n.idb .sbr), debugging (.pch .pdb), linking (.ilk .map),\n"
     "output (.exe .dll .ocx .lib), intermediate (.aps .ncb .o\n.obj .opt .plg), other (.scc)"},
    {kLogFile, "log-file", optional_argument, "PATH", "also write the log to PATH (default: \"Cleaning Log.txt\")"},
    {kJobs, "jobs", required_argument, "N",
     "delete on N threads: 1 to 64, default processors up to " TARNWICK_TEXT(TARNWICK_MOST_DEFAULT_JOBS)},
    {kHelpOption, "help", no_argument, nullptr, "show this help, or the version, and exit"},
    {kVersionOption, "version", no_argument, nullptr, nullptr},
};

bool HasShortForm(const OptionEntry& entry) { return entry.id < 256; }

// "-n, --dry-run", "--older-than DURATION", "--log-file[=PATH]".
std::string OptionTitle(const OptionEntry& entry)
{
    std::string title;
    if (HasShortForm(entry)) title = std::string("-") + static_cast<char>(entry.id) + ", ";
    title += std::string("--") + entry.name;
    if (entry.hasArg == required_argument) title += std::string(" ") + entry.argName;
    if (entry.hasArg == optional_argument) title += std::string("[=") + entry.argName + "]";
    return title;
}

std::string OptionLines()
{
    const std::size_t kTextColumn = 22;
    std::string lines;
    const std::size_t count = sizeof kOptions / sizeof kOptions[0];
    for (std::size_t i = 0; i < count; ++i) {
        const OptionEntry& entry = kOptions[i];
        std::string line = "  " + OptionTitle(entry);
        for (; i + 1 < count && kOptions[i + 1].help == nullptr; ++i) line += ", " + OptionTitle(kOptions[i + 1]);
        line += line.size() + 2 <= kTextColumn ? std::string(kTextColumn - line.size(), ' ') : "  ";
        for (const char* c = entry.help; *c; ++c)
            line += *c == '\n' ? "\n" + std::string(kTextColumn, ' ') : std::string(1, *c);
        lines += line + "\n";
    }
    return lines;
}

// `what`, an argument as typed, goes in as ShownArgument shows it.
CommandLine UsageError(CommandLine line, const char* format, const char* what)
{
    line.action = CommandLine::Action::UsageError;
    line.error.Format(format, ShownArgument(what).c_str());
    return line;
}

// A whole number from 1 to kMostJobs, in decimal digits only.
bool ParseJobs(const char* text, int& jobs)
{
    int value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        if (value > kMostJobs) return false;
    }
    if (value < 1) return false;
    jobs = value;
    return true;
}

bool SkipCategory(CleaningOptions& options, const char* name)
{
    for (const FileCategoryInfo& info : kFileCategories) {
        if (std::strcmp(info.name, name) == 0) {
            options.*(info.option) = 0;
            return true;
        }
    }
    return false;
}

const OptionEntry* EntryOf(int id)
{
    for (const OptionEntry& entry : kOptions)
        if (entry.id == id) return &entry;
    return nullptr;
}

// The long options whose names begin with what `arg` ("--name" or
// "--name=value") spells, or the one it names exactly.
std::vector<const OptionEntry*> LongMatches(const char* arg)
{
    std::string typed(arg + 2, std::strcspn(arg + 2, "="));
    std::vector<const OptionEntry*> matches;
    for (const OptionEntry& entry : kOptions) {
        if (typed == entry.name) return {&entry};
        if (std::strncmp(entry.name, typed.c_str(), typed.size()) == 0) matches.push_back(&entry);
    }
    return matches;
}

// What getopt_long refused, said in the program's own words. `arg` is the
// argument it was looking at; `optionChar` the short option, if it was one.
CommandLine Refused(CommandLine line, const char* arg, int optionChar, bool missingValue)
{
    const bool isLong = arg[0] == '-' && arg[1] == '-';
    const OptionEntry* entry = isLong ? nullptr : EntryOf(optionChar);
    if (isLong) {
        std::vector<const OptionEntry*> matches = LongMatches(arg);
        if (matches.size() > 1) return UsageError(line, "option %s is ambiguous", arg);
        if (matches.size() == 1) entry = matches[0];
    }
    if (entry == nullptr) {
        std::string shown = isLong ? std::string(arg) : std::string("-") + static_cast<char>(optionChar);
        return UsageError(line, "unknown option %s", shown.c_str());
    }
    std::string name = isLong ? std::string("--") + entry->name : std::string("-") + static_cast<char>(entry->id);
    // mingw-w64's getopt_long reports a value given to an option that takes
    // none as a missing one.
    if (missingValue && entry->hasArg != no_argument) {
        line = UsageError(line, "option %s needs a ", name.c_str());
        line.error += entry->argName;
        return line;
    }
    return UsageError(line, "option %s takes no value", name.c_str());
}

// The optstring and long-option table for getopt_long, from kOptions.
struct GetoptTables {
    std::string shortOptions = ":";  // ':' first: a missing value is told apart
    std::vector<option> longOptions;
    GetoptTables()
    {
        for (const OptionEntry& entry : kOptions) {
            if (HasShortForm(entry)) {
                shortOptions += static_cast<char>(entry.id);
                if (entry.hasArg == required_argument) shortOptions += ':';
            }
            longOptions.push_back({entry.name, entry.hasArg, nullptr, entry.id});
        }
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }
};

// Sets what option `id` (with its value, if any) asks; false for a bad value.
bool Apply(CommandLine& line, int id, const char* value)
{
    CleaningOptions& options = line.options;
    switch (id) {
    case kDryRun: line.dryRun = true; break;
    case kTrash: line.trash = true; break;
    case kSummary: line.summary = true; break;
    case kQuiet: line.quiet = true; break;
    case kJson: line.json = true; break;
    case kNoRelease: options.m_bCleanRelease = 0; break;
    case kNoDebug: options.m_bCleanDebug = 0; break;
    case kKeepEmpty: options.m_bKeepEmptyFolders = 1; break;
    case kLogFile:
        options.m_bLogToFile = 1;
        line.logFile = value != nullptr ? value : "";
        break;
    case kOlderThan: line.limitAge = true; return ParseDuration(value, line.olderThan);
    case kSkip: return SkipCategory(options, value);
    case kJobs: return ParseJobs(value, line.jobs);
    default: break;
    }
    return true;
}

}  // namespace

// clang-format off
const std::string kHelp =
    std::string("usage: " TARNWICK_COMMAND " [OPTION]... DIRECTORY\n"
                "Deletes the build by-products of a Visual Studio tree, listing each deletion.\n"
                "\n") +
    OptionLines() +
    "\n"
    "example: " TARNWICK_COMMAND " --dry-run --summary --older-than 30d " TARNWICK_EXAMPLE_DIRECTORY "\n"
    "Exit status: 0 done; 1 a deletion, listing or write failed; 2 bad usage;\n"
    "128 + N stopped by signal N (130 Ctrl+C).\n";
// clang-format on

std::string ShownArgument(const char* argument)
{
    if (NeedsQuoting(argument)) return QuotedPath(argument).str();
    return std::string("'") + argument + "'";
}

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
#ifdef _WIN32
    // The help switch of Windows' own programs.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "/?") == 0) {
            line.action = CommandLine::Action::Help;
            return line;
        }
    }
#endif
    // getopt_long reorders what it is given, so it gets a copy to reorder.
    std::vector<char*> args;
    args.reserve(static_cast<std::size_t>(argc) + 1);
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    static const GetoptTables tables;
    opterr = 0;  // its messages are replaced by the program's own
    optind = 0;  // a full fresh start (glibc and mingw-w64 alike), for a second parse in one process
    for (;;) {
        const int before = optind;
        int id = getopt_long(argc, args.data(), tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
        if (id == -1) break;
        // The argument getopt_long was looking at: the one it stepped past,
        // or, inside a bundle of short options, the one still current.
        const char* arg = args[optind > before ? optind - 1 : before];
        if (id == '?' || id == ':') return Refused(line, arg, optopt, id == ':');
        if (id == kHelpOption) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (id == kVersionOption) {
            line.action = CommandLine::Action::Version;
            return line;
        }
        if (!Apply(line, id, optarg)) {
            if (id == kSkip) return UsageError(line, "unknown category %s", optarg);
            if (id == kJobs) return UsageError(line, "bad number of jobs %s: a whole number from 1 to 64", optarg);
            return UsageError(line, "bad DURATION %s: a whole number and h, d, w, m or y (30d, 12h, 2w, 6m, 1y)",
                              optarg);
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (line.haveDirectory) return UsageError(line, "only one DIRECTORY may be given, not also %s", args[i]);
        line.options.m_strDirectory = args[i];
        line.haveDirectory = true;
    }
    if (!line.haveDirectory) {
        line.action = CommandLine::Action::UsageError;
        line.error = "no DIRECTORY given";
    }
    return line;
}
