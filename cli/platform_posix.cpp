// The command line on POSIX systems.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "../engine/posix_services.h"

void PrepareProcess()
{
    // A closed standard output shows as a failed write, which ends the run
    // quietly, instead of a signal that would end it between a deletion
    // and its report.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int LastWriteError() { return errno != 0 ? errno : EIO; }

std::string SystemTextAsUtf8(const std::string& text) { return text; }
