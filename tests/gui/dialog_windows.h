// The modal windows that the dialog program opens over its main dialog:
// message boxes, the About box and the shell's folder picker. All are
// top-level dialogs (#32770) of the program's process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

// The process's dialogs other than `mainDialog`, visible or not yet shown.
std::vector<HWND> OtherDialogs(DWORD processId, HWND mainDialog);

// Waits until exactly one other dialog is open and visible; null otherwise.
HWND WaitForOtherDialog(DWORD processId, HWND mainDialog);

struct MessageBoxView {
    std::string caption;
    std::string text;
    // Captions of the push buttons, in template order.
    std::vector<std::string> buttons;
    bool hasIcon = false;
};

// A message box holds its text in a static control with this id (on
// Windows and in Wine), and, in Wine, its icon in one with this other id.
constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x0440;

bool IsMessageBox(HWND dialog);
// Reads a box once it shows its text and a button (or after 5 s).
MessageBoxView ReadMessageBox(HWND box);

// Presses the push button `buttonId` of a modal window with a click, and
// waits until the window is gone and its owner has handled what followed.
bool PressAndWaitGone(HWND dialog, int buttonId);

}  // namespace gui
