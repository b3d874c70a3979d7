/* The floor of the cleaning benchmark: the default cleaning (every file
 * category, Debug and Release folders emptied and removed) with nothing
 * but openat, getdents64, unlinkat and one buffered log on standard output,
 * in the same words as tarnwick's. Links to folders are never followed or
 * removed; other links are files. Not a product: no options, no messages,
 * no care for paths longer than the kernel accepts.
 *
 * usage: floor_cleaner ABSOLUTE_DIRECTORY > log
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* Walks the tree depth first and deletes as it goes. The top folder goes to list, which calls
   clean for each entry; clean calls list again, with purge as the visitor inside a build folder
   and with itself elsewhere. Folders are opened and entries removed relative to the open
   descriptor of their parent, so the shared full path serves the log alone. Log lines gather in a
   buffer outside stdio, which main has to flush before it returns. */
struct linux_dirent64 {
    unsigned long long d_ino;
    long long d_off;
    /* Length of the whole record, name and padding included: the step to the next entry. */
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

enum { kListingBuffer = 32768, kLogBuffer = 1 << 16 };

static char log_buffer[kLogBuffer];
static size_t log_used;

static void log_flush(void)
{
    size_t done = 0;
    /* write may take only part of the buffer, so the rest is offered again until all of it is out. */
    while (done < log_used) {
        ssize_t n = write(1, log_buffer + done, log_used - done);
        if (n <= 0) exit(1);
        done += (size_t)n;
    }
    log_used = 0;
}

static void log_line(const char* what, const char* path, size_t length)
{
    size_t what_length = strlen(what);
    /* The extra byte is the newline; a line that does not fit whole empties the buffer first. */
    if (log_used + what_length + length + 1 > sizeof log_buffer) log_flush();
    memcpy(log_buffer + log_used, what, what_length);
    memcpy(log_buffer + log_used + what_length, path, length);
    log_used += what_length + length;
    log_buffer[log_used++] = '\n';
}

/* The full path of the entry being looked at: grows and shrinks with the walk. */
static char* path;
static size_t path_capacity;

/* Appends "/name" at `length` and returns the new length. With "/a" (2) and "b.obj" (5) it needs 9
   bytes, slash and terminator included, and returns 8. */
static size_t path_push(size_t length, const char* name)
{
    size_t name_length = strlen(name);
    if (length + name_length + 2 > path_capacity) {
        path_capacity = (length + name_length + 2) * 2;
        path = realloc(path, path_capacity);
        if (path == NULL) exit(1);
    }
    path[length] = '/';
    memcpy(path + length + 1, name, name_length + 1);
    return length + 1 + name_length;
}

/* Only the name is folded to lower case, so `suffix` has to be given in lower case. */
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
    /* This fstatat follows the link: a link to a folder is skipped, while one whose target is
       missing fails the call and counts as a file. */
    case DT_LNK: return fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode) ? kSkip : kFile;
    /* Some file systems give no type in the listing, so the entry itself is looked at first, and
       its target only if it is a link. */
    case DT_UNKNOWN:
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return kFile;
        if (S_ISDIR(info.st_mode)) return kFolder;
        if (S_ISLNK(info.st_mode)) return fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode) ? kSkip : kFile;
        return kFile;
    default: return kFile;
    }
}

/* One listing buffer per level of nesting, kept for the whole run. */
static char** buffers;
static size_t depth, buffer_count;

static char* level_buffer(void)
{
    /* A level reached for the first time gets a new buffer. Growing the array moves only the
       pointers, so entries that outer levels are still reading stay where they are. */
    if (depth == buffer_count) {
        buffers = realloc(buffers, (buffer_count + 1) * sizeof *buffers);
        if (buffers == NULL || (buffers[buffer_count] = malloc(kListingBuffer)) == NULL) exit(1);
        ++buffer_count;
    }
    return buffers[depth];
}

/* Calls `visit` for each entry of the folder `name` inside `parent`. */
typedef void (*visitor)(int fd, const struct linux_dirent64* entry, size_t length);

static void list(int parent, const char* name, size_t length, visitor visit)
{
    /* O_NOFOLLOW makes the open fail if the name is a link by now; a folder that cannot be opened
       is passed over. */
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    char* buffer = level_buffer();
    /* Raised before any visit, so that a nested list takes the next buffer and leaves this one
       intact; d_reclen is still read from it after the visit. */
    ++depth;
    long got;
    while ((got = syscall(SYS_getdents64, fd, buffer, kListingBuffer)) > 0) {
        for (long offset = 0; offset < got;) {
            const struct linux_dirent64* entry = (const void*)(buffer + offset);
            visit(fd, entry, length);
            offset += entry->d_reclen;
        }
    }
    --depth;
    close(fd);
}

/* Visitor inside a build folder: every file goes whatever its name, and subfolders go without a
   log line of their own. */
static void purge(int fd, const struct linux_dirent64* entry, size_t length)
{
    enum kind kind = kind_of(fd, entry);
    if (kind == kSkip) return;
    size_t full = path_push(length, entry->d_name);
    if (kind == kFile) {
        log_line("Deleting file ", path, full);
        unlinkat(fd, entry->d_name, 0);
    } else {
        list(fd, entry->d_name, full, purge);
        /* AT_REMOVEDIR works only on an empty folder, so this has to follow the listing. */
        unlinkat(fd, entry->d_name, AT_REMOVEDIR);
    }
    /* Cuts the path back to the parent for the next entry. */
    path[length] = '\0';
}

static void clean(int fd, const struct linux_dirent64* entry, size_t length)
{
    enum kind kind = kind_of(fd, entry);
    if (kind == kSkip) return;
    size_t full = path_push(length, entry->d_name);
    if (kind == kFile) {
        if (is_by_product(entry->d_name)) {
            log_line("Deleting file ", path, full);
            unlinkat(fd, entry->d_name, 0);
        }
    } else if (is_build_folder(entry->d_name)) {
        /* From here down the visitor is purge, so the by-product test no longer applies. */
        list(fd, entry->d_name, full, purge);
        log_line("Removing directory ", path, full);
        unlinkat(fd, entry->d_name, AT_REMOVEDIR);
    } else {
        list(fd, entry->d_name, full, clean);
    }
    path[length] = '\0';
}

int main(int argc, char* argv[])
{
    if (argc != 2 || argv[1][0] != '/') {
        fprintf(stderr, "usage: floor_cleaner ABSOLUTE_DIRECTORY > log\n");
        return 2;
    }
    size_t length = strlen(argv[1]);
    while (length > 1 && argv[1][length - 1] == '/') --length;
    path_capacity = length + 4096;
    path = malloc(path_capacity);
    if (path == NULL) return 1;
    memcpy(path, argv[1], length);
    path[length] = '\0';
    /* With length 0, path_push puts its slash at index 0 and gives "/name" instead of "//name". */
    if (length == 1) length = 0; /* "/" itself: entries are "/name" */
    list(AT_FDCWD, argv[1], length, clean);
    log_flush();
    return 0;
}
