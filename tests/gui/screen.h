// What the X display shows. Other programs' windows can cover a window on
// the shared display, so the cases that read the screen run on their own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colors;  // row by row, from the top left
};

// The pixels inside `area` (screen coordinates) as the display shows them.
Pixels CaptureScreen(const RECT& area);

enum class StandardIcon { None, Stop, Exclamation, Information, Question };
const char* Name(StandardIcon icon);

// Which of the system's standard icons the message box shows, read from
// the display; waits until the icon has reached the screen.
StandardIcon MessageBoxIcon(HWND box);

// Whether `icon`, drawn at `width` x `height` as the system draws it,
// appears anywhere inside `area` of the display (the pixels it leaves
// transparent are not compared). Waits up to `timeoutMs` for the picture
// to reach the screen.
bool IconIsShown(const RECT& area, HICON icon, int width, int height, DWORD timeoutMs = 5000);

// Saves the part of the display that `window` covers as a PNG file at
// `unixPath`, with ImageMagick's import, once `window` has repainted and its
// picture has reached the display. Returns whether the file was written.
bool SaveScreenshot(HWND window, const std::string& unixPath);

}  // namespace gui
