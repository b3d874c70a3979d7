// Reading the windows of another process. Wine marshals the text messages
// across processes but not every call: GetWindowTextA and GetSystemMenu
// give nothing for a foreign window, and an ANSI LB_GETTEXT comes back as
// wide characters. These helpers use the forms that work.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

std::string ClassName(HWND window);

// The window's text through WM_GETTEXT, in the ANSI code page.
std::string Text(HWND window);

// The rows of a list box, each converted from UTF-16 to the ANSI code page.
std::vector<std::string> ListBoxLines(HWND listBox);

// BST_CHECKED, BST_UNCHECKED or BST_INDETERMINATE.
LRESULT CheckState(HWND button);

// The keyboard focus of the thread that owns `window`.
HWND FocusOf(HWND window);

// The top-level windows of the process, in z-order, whose class is
// `className` (every class when null); only the visible ones unless told.
std::vector<HWND> TopLevelWindows(DWORD processId, const char* className = nullptr, bool visibleOnly = true);

// The direct children of `parent`, in z-order (the order of a dialog template).
std::vector<HWND> Children(HWND parent);

DWORD ProcessOf(HWND window);

// Waits until the thread that owns `window` takes its next message: by then
// everything sent or posted to it before has been handled, or a modal loop
// (a message box, a dialog) has started. False when it did not answer in time.
bool Settle(HWND window, DWORD timeoutMs = 20000);

}  // namespace gui
