#include "command_line.h"

#include <cstring>

#include "../engine/file_category.h"

const char kUsage[] =
    "usage: tarnwick [--no-release] [--no-debug] [--keep-empty] [--skip CATEGORY]... "
    "[--log-file] DIRECTORY";

const char kHelp[] =
    "usage: tarnwick [--no-release] [--no-debug] [--keep-empty] [--skip CATEGORY]... "
    "[--log-file] DIRECTORY\n"
    "\n"
    "Deletes the build by-products of a Visual Studio project tree and lists each\n"
    "deletion on standard output.\n"
    "\n"
    "  --no-release       walk Release folders instead of emptying and removing them\n"
    "  --no-debug         walk Debug folders instead of emptying and removing them\n"
    "  --keep-empty       empty Release and Debug folders but keep the folders\n"
    "  --skip CATEGORY    keep files of CATEGORY; may be repeated:\n"
    "                       compiling     .bsc .idb .sbr\n"
    "                       debugging     .pch .pdb\n"
    "                       linking       .ilk .map\n"
    "                       output        .exe .dll .ocx .lib\n"
    "                       intermediate  .aps .ncb .o .obj .opt .plg\n"
    "                       other         .scc\n"
    "  --log-file         also write the log to \"Cleaning Log.txt\" in the current\n"
    "                     directory\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when the run completed, 1 when a folder could not be listed or\n"
    "the log file could not be written, 2 for bad usage.\n";

namespace {

CommandLine UsageError(CommandLine line, const char* format, const char* what)
{
    line.action = CommandLine::Action::UsageError;
    line.error.Format(format, what);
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
        } else if (isFlag && std::strcmp(arg, "--skip") == 0) {
            if (i + 1 >= argc) return UsageError(line, "option '%s' needs a CATEGORY", arg);
            if (!SkipCategory(options, argv[++i]))
                return UsageError(line, "unknown category '%s'", argv[i]);
        } else if (isFlag || (!optionsEnded && arg[0] == '-' && arg[1] != '\0')) {
            return UsageError(line, "unknown option '%s'", arg);
        } else if (line.haveDirectory) {
            return UsageError(line, "only one DIRECTORY may be given, not also '%s'", arg);
        } else {
            options.m_strDirectory = arg;
            line.haveDirectory = true;
        }
    }
    if (!line.haveDirectory) return UsageError(line, "%s", "no DIRECTORY given");
    return line;
}
