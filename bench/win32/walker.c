/* The Win32 floor of the Windows benchmark: the default cleaning (every
 * file category outside build output folders; Debug and Release folders
 * emptied and removed; folder links never followed) with the same listing
 * calls as Tarnwick.exe (FindFirstFileA/FindNextFileA on "*.*"), in the
 * same order, and no log, no window, no engine. Not a product: no options,
 * no messages, no care for names Windows cannot hold.
 *
 * Three ways of deleting, so that the cost of the program's safety checks
 * shows on its own:
 *   plain       DeleteFileA and RemoveDirectoryA on the full path.
 *   checked     the calls Win32FileSystem makes, one for one: before a
 *               folder is listed, GetFileAttributesA and an open of it
 *               whose final path (GetFinalPathNameByHandleW, converted to
 *               the ANSI code page) must be the
 *               parent's final path, '\' and the name; before a file is
 *               logged, the same open-and-compare on the file; then the
 *               deletion opens the entry again, compares again and marks
 *               that handle for deletion (SetFileInformationByHandle);
 *               a removal first asks GetFileAttributesA again.
 *   checked-once the same protection with one open per entry acted on:
 *               the open that deletes is the one that checks (the line
 *               would be logged between the check and the deletion). The
 *               program cannot do this: under Wine a kept handle's final
 *               path is the name it was opened by, so a swap made while
 *               the line is logged would go unseen.
 *
 * usage: walker plain|checked|checked-once DIRECTORY [LINES_FILE]
 * Prints "MODE SECONDS FILES FOLDERS LINES": the walk's own time (process
 * start not included), files deleted, folders removed, and the number of
 * lines the program's log gets for the same run. With LINES_FILE, writes
 * those lines there as the program words them, in the program's order
 * (the writing is timed too: use it for checking, not for figures).
 */
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum Mode { kPlain, kChecked, kCheckedOnce };

static enum Mode mode;
static FILE* lines_file;
static unsigned long files_deleted, folders_removed, log_lines;

static void fail(const char* what, const char* path)
{
    fprintf(stderr, "walker: %s: %s (error %lu)\n", what, path, (unsigned long)GetLastError());
    exit(1);
}

/* With TARNWICK_WALKER_PROGRESS set, the time at every 10,000th line is
 * kept and printed on standard error at the end: a walk whose rate falls
 * as it goes shows there. */
enum { kProgressStep = 10000, kProgressMax = 1000 };
static int progress;
static double progress_at[kProgressMax];
static LARGE_INTEGER frequency, start;

static double elapsed(void)
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return (double)(counter.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

static void log_line(const char* what, const char* path)
{
    ++log_lines;
    if (progress && log_lines % kProgressStep == 0 && log_lines / kProgressStep < kProgressMax)
        progress_at[log_lines / kProgressStep] = elapsed();
    if (lines_file) fprintf(lines_file, "%s %s\r\n", what, path);
}

/* Last four bytes of the path, lower-cased (ASCII), against the 18
 * extensions in the classifier's order; ".o" after Intermediate's five. */
static int is_by_product(const char* path, size_t length)
{
    static const char* const literals[] = {".bsc", ".idb", ".sbr", ".pch", ".pdb", ".ilk", ".map", ".exe", ".dll",
                                           ".ocx", ".lib", ".aps", ".ncb", ".obj", ".opt", ".plg", ".scc"};
    char tail[5] = "";
    size_t n = length < 4 ? length : 4, i;
    for (i = 0; i < n; ++i) {
        char c = path[length - n + i];
        tail[i] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }
    tail[n] = '\0';
    for (i = 0; i < sizeof literals / sizeof literals[0]; ++i)
        if (strcmp(tail, literals[i]) == 0) return 1;
    return n >= 2 && tail[n - 2] == '.' && tail[n - 1] == 'o';
}

static int ends_with_folder_name(const char* path, size_t length, const char* upper_name)
{
    size_t n = strlen(upper_name), i;
    if (length < n + 1 || path[length - n - 1] != '\\') return 0;
    for (i = 0; i < n; ++i) {
        char c = path[length - n + i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        if (c != upper_name[i]) return 0;
    }
    return 1;
}

/* --- the checks ------------------------------------------------------------ */

static HANDLE open_entry(const char* path, DWORD access, DWORD flags)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | flags, NULL);
}

/* The handle's final path in the ANSI code page, asked in the wide form
 * as the program asks it (Wine's ANSI form asks the wide one twice). */
static DWORD final_path(HANDLE handle, char* final, DWORD size)
{
    WCHAR wide[MAX_PATH * 2];
    DWORD length = GetFinalPathNameByHandleW(handle, wide, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= MAX_PATH * 2) return 0;
    length = (DWORD)WideCharToMultiByte(CP_ACP, 0, wide, (int)length, final, (int)size - 1, NULL, NULL);
    final[length] = '\0';
    return length;
}

/* Whether the handle resolves to `place`, the entry's expected final path. */
static int resolves_to(HANDLE handle, const char* place)
{
    char final[MAX_PATH * 2];
    DWORD length = final_path(handle, final, sizeof final);
    return length > 0 && length < sizeof final && lstrcmpiA(final, place) == 0;
}

static int opens_in_place(const char* path, const char* place, DWORD flags)
{
    HANDLE handle = open_entry(path, FILE_READ_ATTRIBUTES, flags);
    int ok;
    if (handle == INVALID_HANDLE_VALUE) return 0;
    ok = resolves_to(handle, place);
    CloseHandle(handle);
    return ok;
}

static int is_plain_folder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

static int delete_in_place(const char* path, const char* place, DWORD flags)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    HANDLE handle = open_entry(path, DELETE | FILE_READ_ATTRIBUTES, flags);
    int ok;
    if (handle == INVALID_HANDLE_VALUE) return 0;
    ok = resolves_to(handle, place) &&
         SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
    return ok;
}

/* --- acting on one entry ----------------------------------------------------- */

static void delete_file(const char* path, const char* place, int logged)
{
    int deleted;
    if (mode == kChecked && !opens_in_place(path, place, 0)) return;
    if (logged) log_line("Deleting file", path);
    deleted = mode == kPlain ? DeleteFileA(path) != 0 : delete_in_place(path, place, 0);
    if (deleted) ++files_deleted;
}

static void remove_folder(const char* path, const char* place)
{
    int removed;
    if (mode == kPlain)
        removed = RemoveDirectoryA(path) != 0;
    else if (mode == kChecked)
        removed = is_plain_folder(path) && delete_in_place(path, place, FILE_FLAG_BACKUP_SEMANTICS);
    else
        removed = delete_in_place(path, place, FILE_FLAG_BACKUP_SEMANTICS);
    if (removed) ++folders_removed;
}

/* Whether a listed subfolder may be listed in turn. */
static int may_enter(const char* path, const char* place)
{
    if (mode == kPlain) return 1;
    if (mode == kChecked && !is_plain_folder(path)) return 0;
    return opens_in_place(path, place, FILE_FLAG_BACKUP_SEMANTICS);
}

/* --- the walk ------------------------------------------------------------------- */

typedef void (*EntryAction)(const WIN32_FIND_DATAA* entry, const char* path, size_t length, const char* place);

/* Lists `folder` (its final path: `place`) and calls `act` for every entry
 * but the dot entries and folder links. */
static void list(const char* folder, const char* place, EntryAction act)
{
    char pattern[MAX_PATH * 2], path[MAX_PATH * 2], entry_place[MAX_PATH * 2];
    size_t folder_length = strlen(folder), place_length = strlen(place);
    WIN32_FIND_DATAA data;
    HANDLE find;
    if (folder_length + 4 >= sizeof pattern) fail("path too long", folder);
    memcpy(pattern, folder, folder_length);
    memcpy(pattern + folder_length, "\\*.*", 5);
    find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return;
    memcpy(path, folder, folder_length);
    path[folder_length] = '\\';
    memcpy(entry_place, place, place_length);
    entry_place[place_length] = '\\';
    do {
        const char* name = data.cFileName;
        size_t name_length = strlen(name);
        int is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (is_folder && (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)) continue;
        if (is_folder && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (folder_length + 1 + name_length >= sizeof path || place_length + 1 + name_length >= sizeof entry_place)
            fail("path too long", name);
        memcpy(path + folder_length + 1, name, name_length + 1);
        memcpy(entry_place + place_length + 1, name, name_length + 1);
        act(&data, path, folder_length + 1 + name_length, entry_place);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

static void purge_entry(const WIN32_FIND_DATAA* entry, const char* path, size_t length, const char* place)
{
    (void)length;
    if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        delete_file(path, place, 1);
        return;
    }
    if (may_enter(path, place)) list(path, place, purge_entry);
    remove_folder(path, place);
}

static void clean_entry(const WIN32_FIND_DATAA* entry, const char* path, size_t length, const char* place)
{
    if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (is_by_product(path, length)) delete_file(path, place, 1);
        return;
    }
    if (ends_with_folder_name(path, length, "RELEASE") || ends_with_folder_name(path, length, "DEBUG")) {
        if (may_enter(path, place)) list(path, place, purge_entry);
        log_line("Removing directory", path);
        remove_folder(path, place);
        return;
    }
    if (may_enter(path, place)) list(path, place, clean_entry);
}

int main(int argc, char** argv)
{
    char place[MAX_PATH * 2] = "";
    double seconds;
    unsigned long i;
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: walker plain|checked|checked-once DIRECTORY [LINES_FILE]\n");
        return 2;
    }
    if (strcmp(argv[1], "plain") == 0)
        mode = kPlain;
    else if (strcmp(argv[1], "checked") == 0)
        mode = kChecked;
    else if (strcmp(argv[1], "checked-once") == 0)
        mode = kCheckedOnce;
    else
        fail("unknown mode", argv[1]);
    if (argc == 4 && !(lines_file = fopen(argv[3], "wb"))) fail("cannot write", argv[3]);

    progress = getenv("TARNWICK_WALKER_PROGRESS") != NULL;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (mode != kPlain) {
        /* The top folder is taken wherever its path leads, as the program does. */
        HANDLE top = open_entry(argv[2], FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
        DWORD length;
        if (top == INVALID_HANDLE_VALUE) fail("cannot open", argv[2]);
        length = final_path(top, place, sizeof place);
        CloseHandle(top);
        if (length == 0 || length >= sizeof place) fail("no final path", argv[2]);
    }
    list(argv[2], place, clean_entry);
    seconds = elapsed();

    if (lines_file && fclose(lines_file) != 0) fail("cannot write", argv[3]);
    printf("%s %.3f %lu %lu %lu\n", argv[1], seconds, files_deleted, folders_removed, log_lines);
    for (i = 1; progress && i <= log_lines / kProgressStep && i < kProgressMax; ++i)
        fprintf(stderr, "%lu lines %.3f s, last %d in %.3f s\n", i * kProgressStep, progress_at[i], kProgressStep,
                progress_at[i] - progress_at[i - 1]);
    return 0;
}
