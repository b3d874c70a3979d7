/* The list box step on its own: a list box with the log list's styles,
 * redraw off as during a run, gets ROWS lines of the log's form with
 * LB_ADDSTRING; then every row is read back with LB_GETTEXTLEN and
 * LB_GETTEXT, as the log file is written. Prints the time of each
 * CHUNK-row slice of both, so a step that slows down as the box fills
 * shows as a rising column. Needs an X display (Xvfb).
 *
 * With "reserve" as third argument, room for the rows is asked for ahead
 * with LB_INITSTORAGE, doubling each time the box is full: shows what the
 * growing costs. With "redraw", redraw stays on while rows are added, as
 * it would without the log's hold on it.
 *
 * usage: listbox_fill ROWS CHUNK [reserve|redraw]
 * Prints "rows add_ms read_ms" per chunk, then "total ROWS ADD_S READ_S".
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "clock.h"

static void line_text(char* text, size_t size, int row)
{
    snprintf(text, size,
             "Deleting file Z:\\work\\main\\bench\\out\\win32\\work\\run\\Group%02d\\Project%03d\\Debug\\view%03d.obj",
             row / 10000, row / 40 % 25, row % 1000);
}

int main(int argc, char** argv)
{
    int rows = argc > 1 ? atoi(argv[1]) : 300000;
    int chunk = argc > 2 ? atoi(argv[2]) : 25000;
    double add_total = 0, read_total = 0, start;
    char text[512], back[512];
    HWND owner, box;
    int row, first, reserve = argc > 3 && strcmp(argv[3], "reserve") == 0, reserved = 0;
    int redraw = argc > 3 && strcmp(argv[3], "redraw") == 0;
    if (rows <= 0 || chunk <= 0) {
        fprintf(stderr, "usage: listbox_fill ROWS CHUNK [reserve|redraw]\n");
        return 2;
    }
    owner = CreateWindowExA(0, "STATIC", "listbox_fill", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, NULL, NULL,
                            NULL, NULL);
    box = CreateWindowExA(0, "LISTBOX", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY |
                              LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL,
                          10, 10, 600, 120, owner, (HMENU)1013, NULL, NULL);
    if (!owner || !box) {
        fprintf(stderr, "listbox_fill: cannot create the windows (no display?)\n");
        return 1;
    }
    if (!redraw) SendMessageA(box, WM_SETREDRAW, FALSE, 0);
    printf("%8s %9s %9s\n", "rows", "add_ms", "read_ms");
    for (first = 0; first < rows; first += chunk) {
        int last = first + chunk < rows ? first + chunk : rows;
        double add, read;
        start = now();
        for (row = first; row < last; ++row) {
            line_text(text, sizeof text, row);
            if (reserve && row == reserved) {
                reserved = row ? 2 * row : 1024;
                SendMessageA(box, LB_INITSTORAGE, (WPARAM)(reserved - row), (LPARAM)(reserved - row) * 100);
            }
            SendMessageA(box, LB_ADDSTRING, 0, (LPARAM)text);
        }
        add = now() - start;
        start = now();
        for (row = first; row < last; ++row) {
            LRESULT length = SendMessageA(box, LB_GETTEXTLEN, row, 0);
            if (length < 0 || length >= (LRESULT)sizeof back) return 1;
            SendMessageA(box, LB_GETTEXT, row, (LPARAM)back);
        }
        read = now() - start;
        add_total += add;
        read_total += read;
        printf("%8d %9.1f %9.1f\n", last, add * 1000, read * 1000);
    }
    if (SendMessageA(box, LB_GETCOUNT, 0, 0) != rows) {
        fprintf(stderr, "listbox_fill: the box holds %ld rows, not %d\n", (long)SendMessageA(box, LB_GETCOUNT, 0, 0),
                rows);
        return 1;
    }
    SendMessageA(box, WM_SETREDRAW, TRUE, 0);
    start = now();
    DestroyWindow(owner);
    printf("total %d %.3f %.3f destroy %.3f\n", rows, add_total, read_total, now() - start);
    return 0;
}
