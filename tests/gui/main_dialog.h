// The driver of the program's main dialog: it acts as a user would, through
// the dialog's controls, and reads what the dialog shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

class MainDialog {
public:
    explicit MainDialog(HWND window) : m_window(window) {}

    HWND window() const { return m_window; }
    HWND item(int id) const { return GetDlgItem(m_window, id); }

    std::string Directory() const;
    // Replaces the directory box's text as typing does: the old text is
    // selected and cleared, then each character arrives as WM_CHAR, so the
    // box notifies the dialog of every change. True when the box then reads
    // exactly `text`.
    bool TypeDirectory(const std::string& text);

    bool IsChecked(int id) const;
    // Clicks a check box or push button and waits until the dialog has
    // handled the click or has opened a modal window because of it.
    void Click(int id);

    // Clicks control `id` `count` times in quick succession with the real
    // mouse (SendInput: the pointer moves onto the control's centre, then
    // the button goes down and up), as fast as a double click. Returns at
    // once, without waiting for the dialog. False when the system took
    // fewer events than given, or (as StartCleaning) the directory box
    // names a place outside the temporary folder.
    bool MouseClicks(int id, int count);

    // Presses "Start &Cleaning" and waits until the run is over or a
    // message box stops it. Refuses, with a test failure, unless the
    // directory box is empty, blank or names a place inside the temporary
    // folder: a test must never clean a real directory.
    bool StartCleaning();

    std::vector<std::string> Log() const;

    // Moves the keyboard focus to control `id` the way the dialog itself
    // does on Tab, and waits until it is there.
    bool FocusOn(int id);
    HWND Focus() const;

    // Posts a key press (down and up) to the focused control, as the
    // keyboard would deliver it to the dialog's message loop.
    void PressKey(WPARAM virtualKey, bool alt = false);

private:
    // Whether the directory box names a place a test may clean; a test
    // failure when not.
    bool MayStart() const;

    HWND m_window;
};

// Whether `path` is a place inside this user's temporary folder.
bool IsInsideTempFolder(const std::string& path);

}  // namespace gui
