/* The parallel floor of the cleaning benchmark: the default cleaning of
 * floor_cleaner.c (every file category, Debug and Release folders emptied
 * and removed, links to folders never followed) by N threads and without
 * any log. The least a parallel remover can do: each folder is a task that
 * any thread lists, deleting its files there and then and queueing its
 * subfolders; a folder is removed by whichever thread finishes the last
 * task below it. Not a product: no options beyond the count, no messages.
 *
 * usage: parallel_floor THREADS ABSOLUTE_DIRECTORY
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct linux_dirent64 {
    unsigned long long d_ino;
    long long d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

enum { kListingBuffer = 32768 };

/* A folder of the walk: open while tasks below it are pending, so that
 * they open and remove relative to it. */
struct folder {
    struct folder* parent;
    int fd;
    int purge;   /* inside a build output folder: everything goes */
    int remove;  /* removed from its parent once done */
    int pending; /* its own listing plus each subfolder not done yet */
    char name[]; /* its name in the parent */
};

static struct folder** tasks;
static size_t task_count, task_capacity;
static int busy; /* threads working on a task */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;

static void push_task(struct folder* folder)
{
    pthread_mutex_lock(&lock);
    if (task_count == task_capacity) {
        task_capacity = task_capacity ? task_capacity * 2 : 1024;
        tasks = realloc(tasks, task_capacity * sizeof *tasks);
        if (tasks == NULL) exit(1);
    }
    tasks[task_count++] = folder;
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&lock);
}

static int ends_with_folded(const char* name, size_t length, const char* suffix, size_t suffix_length)
{
    if (length < suffix_length) return 0;
    for (size_t i = 0; i < suffix_length; ++i) {
        char c = name[length - suffix_length + i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != suffix[i]) return 0;
    }
    return 1;
}

static int is_by_product(const char* name)
{
    static const char* const extensions[] = {".bsc", ".idb", ".sbr", ".pch", ".pdb", ".ilk", ".map", ".exe", ".dll",
                                             ".ocx", ".lib", ".aps", ".ncb", ".obj", ".opt", ".plg", ".scc"};
    size_t length = strlen(name);
    for (size_t i = 0; i < sizeof extensions / sizeof extensions[0]; ++i)
        if (ends_with_folded(name, length, extensions[i], 4)) return 1;
    return ends_with_folded(name, length, ".o", 2);
}

static int is_build_folder(const char* name)
{
    return strcasecmp(name, "debug") == 0 || strcasecmp(name, "release") == 0;
}

enum kind { kSkip, kFile, kFolder };

static enum kind kind_of(int fd, const struct linux_dirent64* entry)
{
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return kSkip;
    struct stat info;
    switch (entry->d_type) {
    case DT_DIR: return kFolder;
    case DT_LNK: return fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode) ? kSkip : kFile;
    case DT_UNKNOWN:
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return kFile;
        if (S_ISDIR(info.st_mode)) return kFolder;
        if (S_ISLNK(info.st_mode)) return fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode) ? kSkip : kFile;
        return kFile;
    default: return kFile;
    }
}

/* One task below `folder` is done: the last one closes it, removes it if
 * it goes, and counts it done in its parent. */
static void done_with(struct folder* folder)
{
    while (folder != NULL && __atomic_sub_fetch(&folder->pending, 1, __ATOMIC_ACQ_REL) == 0) {
        struct folder* parent = folder->parent;
        if (folder->fd >= 0) close(folder->fd);
        if (folder->remove) unlinkat(parent->fd, folder->name, AT_REMOVEDIR);
        free(folder);
        folder = parent;
    }
}

static struct folder* new_folder(struct folder* parent, const char* name, int purge, int remove)
{
    size_t length = strlen(name);
    struct folder* folder = malloc(sizeof *folder + length + 1);
    if (folder == NULL) exit(1);
    folder->parent = parent;
    folder->fd = -1;
    folder->purge = purge;
    folder->remove = remove;
    folder->pending = 1;
    memcpy(folder->name, name, length + 1);
    return folder;
}

static void list(struct folder* folder, char* buffer)
{
    int parent_fd = folder->parent ? folder->parent->fd : AT_FDCWD;
    folder->fd = openat(parent_fd, folder->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder->fd >= 0) {
        long got;
        while ((got = syscall(SYS_getdents64, folder->fd, buffer, kListingBuffer)) > 0) {
            for (long offset = 0; offset < got;) {
                const struct linux_dirent64* entry = (const void*)(buffer + offset);
                offset += entry->d_reclen;
                enum kind kind = kind_of(folder->fd, entry);
                if (kind == kFile) {
                    if (folder->purge || is_by_product(entry->d_name)) unlinkat(folder->fd, entry->d_name, 0);
                } else if (kind == kFolder) {
                    int build = folder->purge || is_build_folder(entry->d_name);
                    __atomic_add_fetch(&folder->pending, 1, __ATOMIC_ACQ_REL);
                    push_task(new_folder(folder, entry->d_name, build, build));
                }
            }
        }
    }
    done_with(folder);
}

static int thread_count;

static void* work(void* unused)
{
    (void)unused;
    char* buffer = malloc(kListingBuffer);
    if (buffer == NULL) exit(1);
    pthread_mutex_lock(&lock);
    for (;;) {
        while (task_count == 0 && busy > 0) pthread_cond_wait(&wake, &lock);
        if (task_count == 0) break; /* nothing queued and nobody who could queue more */
        struct folder* folder = tasks[--task_count];
        ++busy;
        pthread_mutex_unlock(&lock);
        list(folder, buffer);
        pthread_mutex_lock(&lock);
        if (--busy == 0 && task_count == 0) pthread_cond_broadcast(&wake);
    }
    pthread_mutex_unlock(&lock);
    free(buffer);
    return NULL;
}

int main(int argc, char* argv[])
{
    if (argc != 3 || (thread_count = atoi(argv[1])) < 1 || argv[2][0] != '/') {
        fprintf(stderr, "usage: parallel_floor THREADS ABSOLUTE_DIRECTORY\n");
        return 2;
    }
    /* Every folder with work pending below it stays open. */
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    struct folder* top = new_folder(NULL, argv[2], 0, 0);
    top->pending = 2; /* its listing, and the run itself: it is never removed or freed by a task */
    push_task(top);
    pthread_t* threads = malloc((size_t)thread_count * sizeof *threads);
    if (threads == NULL) return 1;
    /* The first task is taken with busy still 0: count one thread busy until it started. */
    busy = 1;
    for (int i = 0; i < thread_count; ++i) pthread_create(&threads[i], NULL, work, NULL);
    pthread_mutex_lock(&lock);
    if (--busy == 0 && task_count == 0) pthread_cond_broadcast(&wake);
    pthread_mutex_unlock(&lock);
    for (int i = 0; i < thread_count; ++i) pthread_join(threads[i], NULL);
    return 0;
}
