/*
 * Opens subfolders relative to a parent descriptor and counts the folders held open. Both open
 * functions try openat2 first, which refuses to cross a mount; a shared flag records that the call
 * is unavailable, and later opens skip it. One function then falls back to openat, the other gives
 * up with -1. A descriptor enters the count only once an OpenFolder owns it.
 */
#include "open_folder_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__linux__) && defined(SYS_openat2)
#include <linux/openat2.h>
#endif

#include <atomic>

namespace {

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<std::size_t> openFolders{0};

#if defined(__linux__) && defined(SYS_openat2)
// An older kernel, or a sandbox that forbids the call: asked once, for every thread.
std::atomic<bool> openat2Refused{false};

long OpenOnSameMount(int folder, const char* name)
{
    open_how how{};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_NO_XDEV;
    const long fd = ::syscall(SYS_openat2, folder, name, &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) openat2Refused.store(true, std::memory_order_relaxed);
    return fd;
}
#endif

}  // namespace

OpenFolder::OpenFolder(int opened) : fd(opened) { openFolders.fetch_add(1, std::memory_order_relaxed); }

OpenFolder::~OpenFolder()
{
    ::close(fd);
    // Counted down after the close, so the count never promises room that a descriptor still
    // holds.
    openFolders.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t OpenFolder::Count() { return openFolders.load(std::memory_order_relaxed); }

int OpenSubfolderAt(int folder, const char* name, Mount& mount)
{
#if defined(__linux__) && defined(SYS_openat2)
    if (!openat2Refused.load(std::memory_order_relaxed)) {
        const long fd = OpenOnSameMount(folder, name);
        if (fd >= 0) {
            mount = Mount::Same;
            return static_cast<int>(fd);
        }
        // EXDEV means the name crosses a mount, so a plain open follows; `mount` stays Other even
        // if that fails.
        if (errno == EXDEV) {
            mount = Mount::Other;
            return ::openat(folder, name, kFolderFlags);
        }
        // Flag still clear: a real failure such as ENOENT, returned with `mount` unset. Flag set
        // by ENOSYS or EPERM: openat gets its try.
        if (!openat2Refused.load(std::memory_order_relaxed)) return -1;
    }
#endif
    mount = Mount::Unknown;
    return ::openat(folder, name, kFolderFlags);
}

int OpenSubfolderOnSameMount(int folder, const char* name)
{
#if defined(__linux__) && defined(SYS_openat2)
    if (!openat2Refused.load(std::memory_order_relaxed)) return static_cast<int>(OpenOnSameMount(folder, name));
#else
    (void)folder;
    (void)name;
#endif
    return -1;
}
