// Makes the listing of every folder whose name is TARNWICK_FAIL_LISTING
// fail part way, as a disk read error would: the first read of its
// entries gives the first two, the next fails with errno EIO. Loaded with
// LD_PRELOAD.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

namespace {

int IsFailingFolder(int fd)
{
    const char* wanted = getenv("TARNWICK_FAIL_LISTING");
    char link[64], path[4096];
    if (wanted == NULL) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = '\0';
    const char* name = strrchr(path, '/');
    return name != NULL && strcmp(name + 1, wanted) == 0;
}

// The descriptors of failing folders read from once already; a closed
// one's slot is freed. Folders are closed on any thread.
std::mutex g_lock;
const int kSlots = 64;
int g_read[kSlots];
int g_used;

int* SlotOf(int fd)
{
    for (int i = 0; i < g_used; ++i)
        if (g_read[i] == fd) return &g_read[i];
    return NULL;
}

}  // namespace

extern "C" ssize_t getdents64(int fd, void* buffer, size_t size)
{
    static ssize_t (*real)(int, void*, size_t) = NULL;
    if (real == NULL) real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "getdents64"));
    if (!IsFailingFolder(fd)) return real(fd, buffer, size);
    std::lock_guard<std::mutex> lock(g_lock);
    if (SlotOf(fd) != NULL) {
        errno = EIO;
        return -1;
    }
    ssize_t got = real(fd, buffer, size);
    if (got <= 0 || g_used == kSlots) return got;
    g_read[g_used++] = fd;
    // Two entries ("." and ".." among them, as the listing comes).
    ssize_t kept = 0;
    for (int entries = 0; entries < 2 && kept < got; ++entries)
        kept += reinterpret_cast<struct dirent64*>(static_cast<char*>(buffer) + kept)->d_reclen;
    return kept;
}

extern "C" int close(int fd)
{
    static int (*real)(int) = NULL;
    if (real == NULL) real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    {
        std::lock_guard<std::mutex> lock(g_lock);
        int* slot = SlotOf(fd);
        if (slot != NULL) *slot = g_read[--g_used];
    }
    return real(fd);
}
