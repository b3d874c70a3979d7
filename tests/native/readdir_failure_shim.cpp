// Makes the listing of every folder whose name is TARNWICK_FAIL_LISTING
// fail part way, as a disk read error would: after the first two entries
// readdir returns null with errno EIO. Loaded with LD_PRELOAD.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

int IsFailingFolder(DIR* dir)
{
    const char* wanted = getenv("TARNWICK_FAIL_LISTING");
    char link[64], path[4096];
    if (wanted == NULL) return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd(dir));
    ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = '\0';
    const char* name = strrchr(path, '/');
    return name != NULL && strcmp(name + 1, wanted) == 0;
}

// Entries handed out per listing; a new listing reuses a slot by address.
DIR* g_dirs[64];
int g_counts[64];

int* CountOf(DIR* dir)
{
    for (int i = 0; i < 64; ++i)
        if (g_dirs[i] == dir) return &g_counts[i];
    for (int i = 0; i < 64; ++i)
        if (g_dirs[i] == NULL) {
            g_dirs[i] = dir;
            g_counts[i] = 0;
            return &g_counts[i];
        }
    return NULL;
}

}  // namespace

extern "C" struct dirent* readdir(DIR* dir)
{
    static struct dirent* (*real)(DIR*) = NULL;
    if (real == NULL) real = reinterpret_cast<struct dirent* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir"));
    if (IsFailingFolder(dir)) {
        int* count = CountOf(dir);
        if (count != NULL && (*count)++ >= 2) {
            errno = EIO;
            return NULL;
        }
    }
    return real(dir);
}

extern "C" int closedir(DIR* dir)
{
    static int (*real)(DIR*) = NULL;
    if (real == NULL) real = reinterpret_cast<int (*)(DIR*)>(dlsym(RTLD_NEXT, "closedir"));
    for (int i = 0; i < 64; ++i)
        if (g_dirs[i] == dir) g_dirs[i] = NULL;
    return real(dir);
}
