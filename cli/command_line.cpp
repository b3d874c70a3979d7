#include "command_line.h"

#include <cstring>

#include "../engine/file_category.h"
#include "../engine/quoted_path.h"
#include "platform.h"

const char kUsage[] = "usage: " TARNWICK_COMMAND " [OPTION]... DIRECTORY";

// One screen: at most 24 lines of at most 80 columns.
const char kHelp[] =
    "usage: " TARNWICK_COMMAND " [OPTION]... DIRECTORY\n"
    "Deletes the build by-products of a Visual Studio project tree and lists each\n"
    "deletion on standard output.\n"
    "\n"
    "  -n, --dry-run       list what would be deleted and change nothing\n"
    "  --trash             move to " TARNWICK_TRASH_NAME " instead of deleting\n"
    "  --older-than DURATION  leave alone what changed less than DURATION ago:\n"
    "                      12h, 30d, 2w, 6m (months), 1y\n"
    "  --summary           counts and sizes on standard error at the end\n"
    "  --json              one JSON object per line instead of the text lines\n"
    "  --no-release        walk Release folders instead of emptying and removing them\n"
    "  --no-debug          walk Debug folders instead of emptying and removing them\n"
    "  --keep-empty        empty Release and Debug folders but keep the folders\n"
    "  --skip CATEGORY     keep one kind of file; may be repeated: compiling (.bsc\n"
    "                      .idb .sbr), debugging (.pch .pdb), linking (.ilk .map),\n"
    "                      output (.exe .dll .ocx .lib), intermediate (.aps .ncb .o\n"
    "                      .obj .opt .plg), other (.scc)\n"
    "  --log-file          also write the log to \"Cleaning Log.txt\" here\n"
    "  --help, --version   show this help, or the version, and exit\n"
    "\n"
    "example: " TARNWICK_COMMAND " --dry-run --summary --older-than 30d " TARNWICK_EXAMPLE_DIRECTORY "\n"
    "Exit status: 0 done; 1 a deletion failed, a folder could not be listed or the\n"
    "log could not be written; 2 bad usage; 128 + N stopped by signal N (130 Ctrl+C).\n";

namespace {

// `what`, an argument as typed, goes in as ShownArgument shows it.
CommandLine UsageError(CommandLine line, const char* format, const char* what)
{
    line.action = CommandLine::Action::UsageError;
    line.error.Format(format, ShownArgument(what).c_str());
    return line;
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

}  // namespace

std::string ShownArgument(const char* argument)
{
    if (NeedsQuoting(argument)) return QuotedPath(argument).str();
    return std::string("'") + argument + "'";
}

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    CleaningOptions& options = line.options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool isFlag = !optionsEnded && arg[0] == '-' && arg[1] == '-';
        if (isFlag && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (isFlag && std::strcmp(arg, "--help") == 0) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (isFlag && std::strcmp(arg, "--version") == 0) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (isFlag && std::strcmp(arg, "--no-release") == 0) {
            options.m_bCleanRelease = 0;
        } else if (isFlag && std::strcmp(arg, "--no-debug") == 0) {
            options.m_bCleanDebug = 0;
        } else if (isFlag && std::strcmp(arg, "--keep-empty") == 0) {
            options.m_bKeepEmptyFolders = 1;
        } else if (isFlag && std::strcmp(arg, "--log-file") == 0) {
            options.m_bLogToFile = 1;
        } else if (!optionsEnded && (std::strcmp(arg, "-n") == 0 || std::strcmp(arg, "--dry-run") == 0)) {
            line.dryRun = true;
        } else if (isFlag && std::strcmp(arg, "--trash") == 0) {
            line.trash = true;
        } else if (isFlag && std::strcmp(arg, "--summary") == 0) {
            line.summary = true;
        } else if (isFlag && std::strcmp(arg, "--json") == 0) {
            line.json = true;
        } else if (isFlag && std::strcmp(arg, "--older-than") == 0) {
            if (i + 1 >= argc) return UsageError(line, "option %s needs a DURATION", arg);
            if (!ParseDuration(argv[++i], line.olderThan))
                return UsageError(line, "bad DURATION %s: a whole number and h, d, w, m or y (30d, 12h, 2w, 6m, 1y)",
                                  argv[i]);
            line.limitAge = true;
        } else if (isFlag && std::strcmp(arg, "--skip") == 0) {
            if (i + 1 >= argc) return UsageError(line, "option %s needs a CATEGORY", arg);
            if (!SkipCategory(options, argv[++i]))
                return UsageError(line, "unknown category %s", argv[i]);
        } else if (isFlag || (!optionsEnded && arg[0] == '-' && arg[1] != '\0')) {
            return UsageError(line, "unknown option %s", arg);
        } else if (line.haveDirectory) {
            return UsageError(line, "only one DIRECTORY may be given, not also %s", arg);
        } else {
            options.m_strDirectory = arg;
            line.haveDirectory = true;
        }
    }
    if (!line.haveDirectory) {
        line.action = CommandLine::Action::UsageError;
        line.error = "no DIRECTORY given";
    }
    return line;
}
