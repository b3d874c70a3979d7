// Helpers for tests that open real dialogs in their own process under Wine:
// run a test body inside a dialog's modal loop, and see, read and close the
// boxes that open on top of it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog.h"

// Runs `dialog` modally; once its modal loop runs, calls `body` with the
// dialog's window, then ends the dialog with IDABORT unless the body ended
// it (ending hides it). Returns what DoModal returned.
INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& body);

// What a box on top of the dialog showed.
struct SeenBox {
    std::string caption;
    std::string text;  // a message box's text; empty for other dialogs
    std::string icon;  // "error", "exclamation", "information", "question" or ""
    HWND owner = nullptr;
};

// Watches this thread for dialog boxes (message boxes, the About box) being
// activated over the dialog under test while it lives. Each one is
// recorded, handed to `onBox` (which may look at its controls), and then
// closed with `closeWith` (IDOK unless changed).
class BoxWatcher {
public:
    explicit BoxWatcher(const CWnd& underTest, std::function<void(HWND)> onBox = nullptr);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<SeenBox> boxes;
    // The boxes seen, one a line, for a failure message.
    std::string Describe() const;
    std::vector<HWND> windows;
    WPARAM closeWith = IDOK;

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void Seen(HWND window);

    HHOOK m_hook = nullptr;
    const CWnd& m_underTest;
    HWND m_underTestWindow = nullptr;
    std::function<void(HWND)> m_onBox;
};

// Dispatches this thread's messages until `done` holds, or `timeoutMs`
// passes; returns whether it held.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

// Sends WM_COMMAND for a control's notification, as the control itself does.
void SendNotification(HWND dialog, int id, UINT code);
std::string WindowText(HWND window);
