// The command line on POSIX systems.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "../engine/cleaning_rules.h"
#include "../engine/posix_services.h"
#include "../engine/posix_trash.h"

const char kFileSystemRootName[] = "the file system root";

namespace {

// The POSIX file system with the desktop trash it moves entries to.
class TrashingFileSystem : public PosixFileSystem {
public:
    TrashingFileSystem() : m_trash(PosixTrash::HomeTrashPath()) { UseTrash(&m_trash); }

private:
    PosixTrash m_trash;
};

}  // namespace

void PrepareProcess()
{
    // A closed standard output shows as a failed write, which ends the run
    // quietly, instead of a signal that would end it between a deletion
    // and its report.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
}

// "//", "/tmp/.." and a link to / all resolve to the root.
bool IsFileSystemRoot(const char* path)
{
    struct stat target, root;
    return ::stat(path, &target) == 0 && ::stat("/", &root) == 0 && target.st_dev == root.st_dev &&
           target.st_ino == root.st_ino;
}

bool IsInVersionControlRecords(const char* path)
{
    if (IsInVersionControlFolder(path, "/", false)) return true;
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) return false;
    bool inside = IsInVersionControlFolder(real, "/", false);
    std::free(real);
    return inside;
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

std::unique_ptr<FileSystem> OpenCommandLineFileSystem(bool trash)
{
    if (trash) return std::make_unique<TrashingFileSystem>();
    return std::make_unique<PosixFileSystem>();
}
