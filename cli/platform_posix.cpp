// The command line on POSIX systems.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <sched.h>
#include <sys/stat.h>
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

namespace {
FileIdentity IdentityOf(const struct stat& info)
{
    FileIdentity identity;
    identity.volume = static_cast<std::uint64_t>(info.st_dev);
    identity.file = static_cast<std::uint64_t>(info.st_ino);
    return identity;
}
}  // namespace

bool StreamFileIdentity(std::FILE* stream, FileIdentity& identity)
{
    struct stat info;
    if (::fstat(::fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity = IdentityOf(info);
    return true;
}

bool LogFileIdentity(const char* path, bool make, FileIdentity& identity)
{
    struct stat info;
    if (::lstat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;
        identity = IdentityOf(info);
        return true;
    }
    if (errno != ENOENT || !make) return false;
    // Made without opening it, and never through a link: a name made a
    // link meanwhile fails, and the log file's own open is its first.
    if (::mknod(path, S_IFREG | 0666, 0) != 0 || ::lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity = IdentityOf(info);
    return true;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int LastWriteError() { return errno != 0 ? errno : EIO; }

std::string SystemTextAsUtf8(const std::string& text) { return text; }
