// The command line on POSIX systems.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <sched.h>
#include <unistd.h>

#include "../engine/posix/file_system_posix.h"

void PrepareProcess()
{
    // A closed standard output shows as a failed write, which ends the run
    // quietly, instead of a signal that would end it between a deletion
    // and its report.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
}

int ProcessorCount()
{
#ifdef __linux__
    // Those it may run on, as a CPU set or `taskset` narrows them, not all there are.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int LastWriteError() { return errno != 0 ? errno : EIO; }

std::string SystemTextAsUtf8(const std::string& text) { return text; }
