// tarnwick: the cleaning engine on the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "../engine/cleaning_engine.h"
#include "../engine/posix_services.h"
#include "../framework/file.h"
#include "../res/version.h"
#include "command_line.h"
#include "console_host.h"

namespace {

enum ExitCode { kExitDone = 0, kExitFailures = 1, kExitUsage = 2 };

// Cleaning the root would delete every .dll, .exe, .lib, .map and .o of
// the system. Any spelling that resolves to it counts ("//", "/tmp/..", a
// link to /).
bool IsFileSystemRoot(const char* path)
{
    struct stat target, root;
    return ::stat(path, &target) == 0 && ::stat("/", &root) == 0 && target.st_dev == root.st_dev &&
           target.st_ino == root.st_ino;
}

int Clean(CleaningOptions& options)
{
    ConsoleLog log(stdout, options.m_bLogToFile != 0);
    ConsoleHost host(stderr);
    PosixFileSystem files;
    CleaningEngine engine(options, log, host, files);
    int status = kExitDone;
    try {
        if (!engine.OnStartCleaning()) return kExitUsage;
    } catch (const CFileException& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tarnwick: cannot write the log file %s\n",
                     static_cast<const char*>(error.GetErrorMessage()));
        status = kExitFailures;
    }
    if (host.ErrorCount() > 0) status = kExitFailures;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tarnwick: standard output: %s\n", std::strerror(errno));
        status = kExitFailures;
    }
    return status;
}

}  // namespace

int main(int argc, char* argv[])
{
    CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(kHelp, stdout);
        return kExitDone;
    case CommandLine::Action::Version:
        std::printf("tarnwick %s\n", TARNWICK_VERSION_STRING);
        return kExitDone;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "tarnwick: %s (try 'tarnwick --help')\n",
                     static_cast<const char*>(line.error));
        return kExitUsage;
    case CommandLine::Action::Clean:
        break;
    }
    const CString& directory = line.options.m_strDirectory;
    if (!directory.IsEmpty() && IsFileSystemRoot(directory)) {
        std::fprintf(stderr, "tarnwick: refusing to clean '%s': it is the file system root\n",
                     static_cast<const char*>(directory));
        return kExitUsage;
    }
    RaiseOpenFileLimit();
    return Clean(line.options);
}
