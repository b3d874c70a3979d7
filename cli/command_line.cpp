#include "command_line.h"

#include <getopt.h>

#include <cstring>
#include <string>
#include <vector>

#include "../engine/rules/file_category.h"
#include "../engine/request/profile_rule.h"
#include "../engine/run/quoted_path.h"
#include "platform.h"

const char kUsage[] = "usage: " TARNWICK_COMMAND " [OPTION]... DIRECTORY...";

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
    kYes = 'y',
    kByProject = 'p',
    kInteractive = 'i',
    kTrash = 256,
    kOlderThan,
    kJson,
    kNoRelease,
    kNoDebug,
    kKeepEmpty,
    kSkip,
    kLogFile,
    kIncludeTracked,
    kIncludeUntracked,
    kIgnoredOnly,
    kModern,
    kAlso,
    kOutputFolder,
    kExclude,
    kGit,
    kGitTimeout,
    kCrossFileSystems,
    kNoConfig,
};

// A number of the platform's, in the help's text.
#define TARNWICK_TEXT_OF(number) #number
#define TARNWICK_TEXT(number) TARNWICK_TEXT_OF(number)

// Every option, once: it drives the parsing and the option lines of --help.
// Some twenty entries, their fields in the order a reader wants them.
struct OptionEntry {  // NOLINT(clang-analyzer-optin.performance.Padding)
    OptionId id;
    const char* name;
    int hasArg;           // no_argument, required_argument or optional_argument
    const char* argName;  // in the help and in the messages
    const char* help;     // '\n' starts a continuation line; null: joins the line before
};

const OptionEntry kOptions[] = {
    {kDryRun, "dry-run", no_argument, nullptr, "list what would be deleted and change nothing"},
    {kTrash, "trash", no_argument, nullptr, "move to " TARNWICK_TRASH_NAME " instead of deleting"},
    {kOlderThan, "older-than", required_argument, "DURATION", "keep what changed within 12h, 30d, 2w, 6mo, 1y"},
    {kSummary, "summary", no_argument, nullptr, "counts and sizes at the end; no line per deletion"},
    {kQuiet, "quiet", no_argument, nullptr, nullptr},
    {kJson, "json", no_argument, nullptr, "one JSON object per line; -p: a table per project"},
    {kByProject, "by-project", no_argument, nullptr, nullptr},
    {kNoRelease, "no-release", no_argument, nullptr, "walk Release (or Debug) folders like any other"},
    {kNoDebug, "no-debug", no_argument, nullptr, nullptr},
    {kKeepEmpty, "keep-empty", no_argument, nullptr, "empty Release and Debug folders but keep the folders"},
    {kSkip, "skip", required_argument, "CATEGORY", "keep compiling|debugging|linking|output|intermediate|other"},
    {kModern, "modern", no_argument, nullptr, "also today's by-products: .tlog, .iobj, ipch, .VC.db..."},
    {kAlso, "also", required_argument, "KIND", "with --modern, one more kind: vs-folder, cmake... (man)"},
    {kOutputFolder, "output-folder", required_argument, "NAME", "one more output folder; keep matches"},
    {kExclude, "exclude", required_argument, "PATTERN", nullptr},
    {kCrossFileSystems, "cross-file-systems", no_argument, nullptr, "also enter folders of other mounted file systems"},
    {kLogFile, "log-file", optional_argument, "PATH", "also write the log to PATH (default: \"Cleaning Log.txt\")"},
    {kIncludeTracked, "include-tracked", no_argument, nullptr, "also delete what git tracks / new work"},
    {kIncludeUntracked, "include-untracked", no_argument, nullptr, nullptr},
    {kIgnoredOnly, "ignored-only", no_argument, nullptr, "in a git work tree, delete only what git ignores"},
    {kGit, "git", required_argument, "PATH", "the git to run; how long it may take (60 s)"},
    {kGitTimeout, "git-timeout", required_argument, "SECONDS", nullptr},
    {kYes, "yes", no_argument, nullptr, "do not ask first; -i asks for each project"},
    {kInteractive, "interactive", no_argument, nullptr, nullptr},
    {kJobs, "jobs", required_argument, "N",
     "delete on N threads: 1 to 64, default processors up to " TARNWICK_TEXT(TARNWICK_MOST_DEFAULT_JOBS)},
    {kNoConfig, "no-config", no_argument, nullptr, "skip the file " TARNWICK_CONFIG_PLACES},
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
    // An option without a text of its own joins the line before: one line
    // says what both do.
    std::vector<std::pair<std::string, const char*>> rows;
    for (const OptionEntry& entry : kOptions) {
        if (entry.help == nullptr && !rows.empty())
            rows.back().first += ", " + OptionTitle(entry);
        else
            rows.emplace_back(OptionTitle(entry), entry.help);
    }
    std::string lines;
    for (const auto& [title, help] : rows) {
        std::string line = "  " + title;
        line += line.size() + 2 <= kTextColumn ? std::string(kTextColumn - line.size(), ' ') : "  ";
        for (const char* c = help; *c; ++c)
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

// A whole number from 1 to `most`, in decimal digits only.
template <typename Number>
bool ParseCount(const char* text, Number most, Number& count)
{
    Number value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = static_cast<Number>(value * 10 + (*c - '0'));
        if (value > most) return false;
    }
    if (value < 1) return false;
    count = value;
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

bool AlsoKind(CommandLine& line, const char* name)
{
    const ProfileRuleInfo* info = AlsoKindNamed(name);
    if (info == nullptr) return false;
    line.alsoKinds |= RuleBit(info->rule);
    return true;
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

// A value `id` refused, said in the program's own words.
CommandLine BadValue(CommandLine line, int id, const char* value)
{
    if (id == kSkip) return UsageError(line, "unknown category %s", value);
    if (id == kAlso) return UsageError(line, "unknown kind %s (see the manual page)", value);
    if (id == kJobs) return UsageError(line, "bad number of jobs %s: a whole number from 1 to 64", value);
    if (id == kGit) return UsageError(line, "option %s needs a PATH, not an empty one", "--git");
    if (id == kGitTimeout)
        return UsageError(line, "bad --git-timeout %s: a whole number of seconds from 1 to 86400", value);
    if (IsAmbiguousMonths(value)) {
        line = UsageError(line, "%s is ambiguous: write ", value);
        line.error += CString(value) + "o for months, or use hours (h)";
        return line;
    }
    return UsageError(line, "bad DURATION %s: a whole number and h, d, w, mo or y (30d, 12h, 2w, 6mo, 1y)", value);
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
    case kYes: line.yes = true; break;
    case kByProject: line.byProject = true; break;
    case kInteractive: line.interactive = true; break;
    case kIncludeTracked: line.includeTracked = true; break;
    case kIncludeUntracked: line.includeUntracked = true; break;
    case kIgnoredOnly: line.ignoredOnly = true; break;
    case kNoRelease: options.m_bCleanRelease = 0; break;
    case kNoDebug: options.m_bCleanDebug = 0; break;
    case kKeepEmpty: options.m_bKeepEmptyFolders = 1; break;
    case kLogFile:
        options.m_bLogToFile = 1;
        line.logFile = value != nullptr ? value : "";
        break;
    case kOlderThan: line.limitAge = true; return ParseDuration(value, line.olderThan);
    case kSkip: return SkipCategory(options, value);
    case kModern: line.modern = true; break;
    case kAlso: return AlsoKind(line, value);
    case kOutputFolder: line.outputFolders.emplace_back(value); break;
    case kExclude: line.excludes.emplace_back(value); break;
    case kJobs: return ParseCount(value, kMostJobs, line.jobs);
    case kGit: line.git = value; return !line.git.IsEmpty();
    case kGitTimeout: return ParseCount(value, kMostGitTimeout, line.gitTimeout);
    case kCrossFileSystems: line.crossFileSystems = true; break;
    case kNoConfig: line.noConfig = true; break;
    default: break;
    }
    return true;
}

}  // namespace

// clang-format off
const std::string kHelp =
    std::string("usage: " TARNWICK_COMMAND " [OPTION]... DIRECTORY...\n" TARNWICK_HELP_SUMMARY) +
    OptionLines() +
    "example: " TARNWICK_COMMAND " --dry-run --summary --older-than 30d " TARNWICK_EXAMPLE_DIRECTORY "\n"
    "Exit status: 0 done; 1 a failure, or not confirmed; 2 bad usage; 128+N signal N\n";
// clang-format on

std::string ShownArgument(const char* argument)
{
    if (NeedsQuoting(argument)) return QuotedPath(argument).str();
    return std::string("'") + argument + "'";
}

namespace {

// getopt_long over `args` (args[0] a program name, a null last): what the
// options set goes onto `line`, the other arguments to line.directories.
void ParseWithGetopt(CommandLine& line, std::vector<char*>& args, std::vector<std::string>* taken)
{
    static const GetoptTables tables;
    const int argc = static_cast<int>(args.size()) - 1;
    opterr = 0;  // its messages are replaced by the program's own
    optind = 0;  // a full fresh start (glibc and mingw-w64 alike), for a second parse in one process
    for (;;) {
        const int before = optind;
        int id = getopt_long(argc, args.data(), tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
        if (id == -1) break;
        // The argument getopt_long was looking at: the one it stepped past,
        // or, inside a bundle of short options, the one still current.
        const char* arg = args[optind > before ? optind - 1 : before];
        if (id == '?' || id == ':') {
            line = Refused(line, arg, optopt, id == ':');
            return;
        }
        if (taken) taken->emplace_back(EntryOf(id)->name);
        if (id == kHelpOption || id == kVersionOption) {
            line.action = id == kHelpOption ? CommandLine::Action::Help : CommandLine::Action::Version;
            return;
        }
        if (!Apply(line, id, optarg)) {
            line = BadValue(line, id, optarg);
            return;
        }
    }
    for (int i = optind; i < argc; ++i) {
        line.directories.emplace_back(args[static_cast<std::size_t>(i)]);
        if (!line.haveDirectory) line.options.m_strDirectory = args[static_cast<std::size_t>(i)];
        line.haveDirectory = true;
    }
}

}  // namespace

void ParseArguments(CommandLine& line, const std::vector<std::string>& arguments, std::vector<std::string>* taken)
{
    // getopt_long reorders what it is given, so it gets copies to reorder.
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.emplace_back(TARNWICK_COMMAND);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    args.reserve(copies.size() + 1);
    for (std::string& copy : copies) args.push_back(copy.data());
    args.push_back(nullptr);
    ParseWithGetopt(line, args, taken);
}

void CheckComplete(CommandLine& line)
{
    if (line.action != CommandLine::Action::Clean) return;
    bool empty = false;
    for (const CString& directory : line.directories) empty = empty || directory.IsEmpty();
    if (!line.haveDirectory || empty) {
        line.action = CommandLine::Action::UsageError;
        line.error = line.haveDirectory ? "DIRECTORY is empty" : "no DIRECTORY given";
    } else if (line.alsoKinds != 0 && !line.modern) {
        line.action = CommandLine::Action::UsageError;
        line.error = "option --also needs --modern";
    }
}

CommandLine ParseCommandLine(int argc, const char* const argv[], bool complete)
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
    std::vector<char*> args;
    args.reserve(static_cast<std::size_t>(argc) + 1);
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    ParseWithGetopt(line, args, nullptr);
    if (complete) CheckComplete(line);
    return line;
}
