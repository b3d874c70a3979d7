/* Times one cleaning run of the real Tarnwick.exe: starts it with WORKDIR
 * as its current directory (where "Cleaning Log.txt" goes), waits for the
 * main dialog, puts TREE in the directory box (WM_SETTEXT), ticks or clears
 * "&Log to a file" (BM_SETCHECK: no click, so no notice), and presses
 * "Start &Cleaning" with BM_CLICK sent from a thread of its own. The
 * button's click handler is the whole run, so the send returns when the
 * run is over; that is the time measured. Meanwhile the main thread
 * watches for any other dialog of the program (an error box would stop the
 * run) and gives up on it; with "&Log to a file" ticked it also watches,
 * every millisecond, for "Cleaning Log.txt" to appear in WORKDIR: the
 * program creates it when the walk is over, so the run splits into the
 * walk and the log-file step. Then it waits until the dialog has repainted
 * (no update region left), reads the list box's row count, and closes the
 * dialog as Esc would.
 *
 * usage: driver TARNWICK_EXE TREE WORKDIR [--log-file]
 * Prints "dialog RUN_SECONDS PAINTED_SECONDS ROWS PEAK_WORKING_SET_KB
 * CLOSE_SECONDS WALK_SECONDS LOG_FILE_SECONDS", the last two -1 without
 * --log-file.
 * Refuses a TREE whose parent folder holds no file named BENCH-SCRATCH:
 * the benchmark only ever cleans copies it made itself.
 */
#define _WIN32_WINNT 0x0600
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "clock.h"

enum {
    kDirectoryBox = 1001,
    kStartCleaning = 1002,
    kLogList = 1013,
    kLogToFile = 1014,
    kStartTimeoutMs = 60000,
    kRunTimeoutMs = 60 * 60 * 1000,
};

static PROCESS_INFORMATION program;

static void fail(const char* what)
{
    fprintf(stderr, "driver: %s (error %lu)\n", what, (unsigned long)GetLastError());
    if (program.hProcess) TerminateProcess(program.hProcess, 1);
    exit(1);
}

/* --- finding the program's windows -------------------------------------------- */

struct DialogQuery {
    HWND main; /* the main dialog, once found; skipped when looking for others */
    HWND found;
};

static BOOL CALLBACK find_dialog(HWND window, LPARAM context)
{
    struct DialogQuery* query = (struct DialogQuery*)context;
    DWORD process = 0;
    char name[16] = "";
    GetWindowThreadProcessId(window, &process);
    if (process != program.dwProcessId || window == query->main) return TRUE;
    GetClassNameA(window, name, sizeof name);
    if (strcmp(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    if (query->main || GetDlgItem(window, kStartCleaning)) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

/* The main dialog when `main` is null, else any other dialog of the program. */
static HWND program_dialog(HWND main)
{
    struct DialogQuery query = {main, NULL};
    EnumWindows(find_dialog, (LPARAM)&query);
    return query.found;
}

/* Returns once the dialog's thread has handled every message sent before. */
static int settle(HWND window, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

static int needs_painting(HWND window)
{
    RECT rect;
    return GetUpdateRect(window, &rect, FALSE);
}

/* --- the timed click ------------------------------------------------------------- */

static HWND start_button;
static double click_sent, click_returned;
static volatile LONG click_done;

static DWORD WINAPI press_start(LPVOID unused)
{
    (void)unused;
    click_sent = now();
    SendMessageA(start_button, BM_CLICK, 0, 0);
    click_returned = now();
    InterlockedExchange(&click_done, 1);
    return 0;
}

int main(int argc, char** argv)
{
    const char* exe;
    const char* tree;
    const char* workdir;
    int log_to_file;
    char marker[MAX_PATH * 2], text[MAX_PATH * 2] = "", command[MAX_PATH * 2];
    STARTUPINFOA startup;
    HWND dialog, box, list;
    HANDLE thread;
    DWORD started;
    double painted, closing, closed, log_seen = -1;
    char log_path[MAX_PATH * 2];
    LRESULT rows;
    PROCESS_MEMORY_COUNTERS memory;

    if (argc < 4 || argc > 5 || (argc == 5 && strcmp(argv[4], "--log-file") != 0)) {
        fprintf(stderr, "usage: driver TARNWICK_EXE TREE WORKDIR [--log-file]\n");
        return 2;
    }
    exe = argv[1];
    tree = argv[2];
    workdir = argv[3];
    log_to_file = argc == 5;
    snprintf(marker, sizeof marker, "%s\\..\\BENCH-SCRATCH", tree);
    if (GetFileAttributesA(marker) == INVALID_FILE_ATTRIBUTES) fail("the tree is no copy of the benchmark's own");

    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    snprintf(command, sizeof command, "\"%s\"", exe);
    if (!CreateProcessA(exe, command, NULL, NULL, FALSE, 0, NULL, workdir, &startup, &program))
        fail("cannot start the program");
    CloseHandle(program.hThread);
    started = GetTickCount();
    while (!(dialog = program_dialog(NULL))) {
        if (WaitForSingleObject(program.hProcess, 20) == WAIT_OBJECT_0)
            fail("the program ended before its dialog opened");
        if (GetTickCount() - started > kStartTimeoutMs) fail("the main dialog did not open");
    }
    settle(dialog, kStartTimeoutMs);

    box = GetDlgItem(dialog, kDirectoryBox);
    list = GetDlgItem(dialog, kLogList);
    start_button = GetDlgItem(dialog, kStartCleaning);
    if (!box || !list || !start_button) fail("a control of the main dialog is missing");
    SendMessageA(box, WM_SETTEXT, 0, (LPARAM)tree);
    SendMessageA(box, WM_GETTEXT, sizeof text, (LPARAM)text);
    if (strcmp(text, tree) != 0) fail("the directory box does not hold the tree's path");
    SendMessageA(GetDlgItem(dialog, kLogToFile), BM_SETCHECK, log_to_file ? BST_CHECKED : BST_UNCHECKED, 0);
    if (SendMessageA(GetDlgItem(dialog, kLogToFile), BM_GETCHECK, 0, 0) != (log_to_file ? BST_CHECKED : BST_UNCHECKED))
        fail("\"&Log to a file\" did not take its state");

    snprintf(log_path, sizeof log_path, "%s\\Cleaning Log.txt", workdir);
    DeleteFileA(log_path);
    if (GetFileAttributesA(log_path) != INVALID_FILE_ATTRIBUTES) fail("an old \"Cleaning Log.txt\" is in the way");

    thread = CreateThread(NULL, 0, press_start, NULL, 0, NULL);
    if (!thread) fail("cannot start the clicking thread");
    started = GetTickCount();
    /* Waits by Sleep and a flag, so that the watching makes no requests to
     * the wineserver but for the look at the program's windows every
     * 100 ms; a look for the file is a stat. */
    for (;;) {
        HWND other;
        DWORD last_look = GetTickCount();
        while (!click_done && GetTickCount() - last_look < 100) {
            if (log_to_file && log_seen < 0 && GetFileAttributesA(log_path) != INVALID_FILE_ATTRIBUTES)
                log_seen = now();
            Sleep(1);
        }
        if (click_done) break;
        other = program_dialog(dialog);
        if (other) {
            char caption[256] = "", message[1024] = "";
            SendMessageA(other, WM_GETTEXT, sizeof caption, (LPARAM)caption);
            SendMessageA(GetDlgItem(other, 0xFFFF), WM_GETTEXT, sizeof message, (LPARAM)message);
            fprintf(stderr, "driver: the run opened a box \"%s\": %s\n", caption, message);
            fail("the run did not go through");
        }
        if (GetTickCount() - started > kRunTimeoutMs) fail("the run did not end within an hour");
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    /* The rows show when the dialog next paints, after the handler returned. */
    while (needs_painting(list) || needs_painting(dialog)) {
        if (now() - click_returned > 60) fail("the dialog did not repaint within a minute");
        settle(dialog, 1000);
        Sleep(1);
    }
    painted = now();
    rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    memset(&memory, 0, sizeof memory);
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(program.hProcess, &memory, sizeof memory)) memory.PeakWorkingSetSize = 0;

    closing = now();
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program.hProcess, kStartTimeoutMs) != WAIT_OBJECT_0)
        fail("the program did not end on close");
    closed = now();

    if (log_to_file && log_seen < 0) fail("no \"Cleaning Log.txt\" appeared");
    printf("dialog %.3f %.3f %ld %lu %.3f %.3f %.3f\n", click_returned - click_sent, painted - click_sent, (long)rows,
           (unsigned long)(memory.PeakWorkingSetSize / 1024), closed - closing,
           log_to_file ? log_seen - click_sent : -1.0, log_to_file ? click_returned - log_seen : -1.0);
    CloseHandle(program.hProcess);
    return 0;
}
