/* What one call costs under Wine, on one existing file FILE inside a
 * folder: each of the calls the walkers make, repeated COUNT times, with
 * the mean in microseconds. Explains the walkers' figures; changes nothing
 * on disk except that the last rows create and delete FILE's sibling
 * "FILE.callcost" COUNT times each.
 *
 * usage: callcost FILE [COUNT]
 */
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "clock.h"

/* Times one kind of call after another and prints a row for each. The timed functions take no
   arguments, so that mean_us can run any of them through one pointer type; what they work on lies
   in static variables that main fills in before the first row. The query rows share one handle
   held open throughout, which keeps opening the file out of their figures. The creating rows share
   the sibling file, and their order matters because some of them need it to be absent at the
   start. */
static const char* file;
static char sibling[MAX_PATH * 2];
static char folder_pattern[MAX_PATH * 2];

static HANDLE open_entry(const char* path, DWORD access)
{
    /* Sharing everything lets the file be opened again while `held` is open. The flag opens a link
       itself, not its target. */
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

static void make_sibling(void)
{
    /* CREATE_NEW fails if the sibling already exists, so each round has to delete it before the
       next one starts. */
    HANDLE handle = CreateFileA(sibling, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "callcost: cannot create %s\n", sibling);
        exit(1);
    }
    CloseHandle(handle);
}

static void open_close(void) { CloseHandle(open_entry(file, FILE_READ_ATTRIBUTES)); }

static HANDLE held;
static void final_path(void)
{
    char buffer[MAX_PATH * 2];
    GetFinalPathNameByHandleA(held, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
}

static void final_path_wide(void)
{
    WCHAR buffer[MAX_PATH * 2];
    /* The wide call takes its size in characters, not bytes, hence no sizeof here. */
    GetFinalPathNameByHandleW(held, buffer, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
}

static void name_info(void)
{
    /* The name is written past the end of the structure; the union gives it that room and keeps
       the alignment FILE_NAME_INFO needs. */
    union {
        FILE_NAME_INFO info;
        char bytes[sizeof(FILE_NAME_INFO) + MAX_PATH * 4];
    } buffer;
    GetFileInformationByHandleEx(held, FileNameInfo, &buffer, sizeof buffer);
}

static void identity(void)
{
    BY_HANDLE_FILE_INFORMATION info;
    GetFileInformationByHandle(held, &info);
}

static void final_path_nt(void)
{
    char buffer[MAX_PATH * 2];
    GetFinalPathNameByHandleA(held, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
}

static HANDLE event;
static void server_request(void) { SetEvent(event); }

static void attributes(void) { GetFileAttributesA(file); }

static void list_folder(void)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder_pattern, &data);
    /* The empty loop fetches every remaining entry, so the cost of this row grows with the size of
       the folder. */
    while (FindNextFileA(find, &data)) {}
    FindClose(find);
}

static void create_delete_plain(void)
{
    make_sibling();
    DeleteFileA(sibling);
}

static void create_delete_on_handle(void)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    HANDLE handle;
    make_sibling();
    /* Setting the disposition needs DELETE access on the handle, which is why the file is opened
       anew after its creation. */
    handle = open_entry(sibling, DELETE | FILE_READ_ATTRIBUTES);
    /* This only marks the file; it goes away when the handle is closed, so the close belongs to
       the timed work. */
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
}

/* The creating part of the two rows below on its own: the sibling is
 * opened again and again (truncated), never deleted. */
static void create_only(void) { CloseHandle(CreateFileA(sibling, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL)); }

static double mean_us(void (*call)(void), int count)
{
    double start = now();
    int i;
    for (i = 0; i < count; ++i) call();
    /* Seconds per call times a million: 2000 calls in 0.05 s give 25 us. The loop and the call
       through the pointer are included. */
    return (now() - start) / count * 1e6;
}

int main(int argc, char** argv)
{
    int count = argc > 2 ? atoi(argv[2]) : 2000;
    char* cut;
    if (argc < 2) {
        fprintf(stderr, "usage: callcost FILE [COUNT]\n");
        return 2;
    }
    file = argv[1];
    snprintf(sibling, sizeof sibling, "%s.callcost", file);
    snprintf(folder_pattern, sizeof folder_pattern, "%s", file);
    /* Keeps the folder and replaces the file name: "C:\work\a.obj" becomes "C:\work\*.*". A FILE
       without a backslash is refused. */
    cut = strrchr(folder_pattern, '\\');
    if (!cut) return 2;
    strcpy(cut + 1, "*.*");
    held = open_entry(file, FILE_READ_ATTRIBUTES);
    if (held == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "callcost: cannot open %s\n", file);
        return 1;
    }
    /* A manual-reset event that nothing waits on: it stays set after the first call, and the later
       ones repeat the same request. */
    event = CreateEventA(NULL, TRUE, FALSE, NULL);
    printf("%-52s %8.1f us\n", "SetEvent (one request to the wineserver)", mean_us(server_request, count));
    printf("%-52s %8.1f us\n", "CreateFileA + CloseHandle", mean_us(open_close, count));
    printf("%-52s %8.1f us\n", "GetFinalPathNameByHandleA, VOLUME_NAME_DOS", mean_us(final_path, count));
    printf("%-52s %8.1f us\n", "GetFinalPathNameByHandleW, VOLUME_NAME_DOS", mean_us(final_path_wide, count));
    printf("%-52s %8.1f us\n", "GetFileInformationByHandleEx, FileNameInfo", mean_us(name_info, count));
    printf("%-52s %8.1f us\n", "GetFileInformationByHandle (volume, file index)", mean_us(identity, count));
    printf("%-52s %8.1f us\n", "GetFinalPathNameByHandleA, VOLUME_NAME_NT", mean_us(final_path_nt, count));
    printf("%-52s %8.1f us\n", "GetFileAttributesA", mean_us(attributes, count));
    /* A listing is many calls in one, so it runs a tenth as often: 201 times for 2000. The added 1
       keeps at least one run for counts below 10. */
    printf("%-52s %8.1f us\n", "listing the file's folder (FindFirst/Next/Close)",
           mean_us(list_folder, count / 10 + 1));
    printf("%-52s %8.1f us\n", "create (CREATE_ALWAYS of an existing file) + close", mean_us(create_only, count));
    /* The row above leaves the sibling behind, and CREATE_NEW in the next rows would fail on it. */
    DeleteFileA(sibling);
    printf("%-52s %8.1f us\n", "create + DeleteFileA", mean_us(create_delete_plain, count));
    printf("%-52s %8.1f us\n", "create + open, SetFileInformationByHandle, close",
           mean_us(create_delete_on_handle, count));
    CloseHandle(held);
    return 0;
}
