/*
 * Puts a test body inside a dialog's modal loop, and records and closes the boxes that open over
 * that dialog. RunModal parks the body and the dialog in file-level pointers and starts a timer;
 * the modal loop dispatches it, and RunPendingBody picks both up. BoxWatcher works through a
 * thread hook whose static procedure finds its object by s_watcher. Since these pointers hold one
 * value each, a test runs one RunModal and keeps one BoxWatcher at a time.
 */
#include "dialog_test_support.h"

#include <algorithm>

namespace {
const std::function<void(HWND)>* s_pendingBody = nullptr;
CDialog* s_pendingDialog = nullptr;
BoxWatcher* s_watcher = nullptr;

void CALLBACK RunPendingBody(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    // Null when the dialog ended before the timer fired: RunModal has then cleared the pointer,
    // and a late tick does nothing.
    if (s_pendingBody == nullptr) return;
    const std::function<void(HWND)>* body = s_pendingBody;
    // Taken before the call, so a body that dispatches messages cannot be entered a second time.
    s_pendingBody = nullptr;
    HWND window = s_pendingDialog->GetSafeHwnd();
    (*body)(window);
    // EndDialog hides the window, so one that is still visible was left open by the body.
    if (::IsWindow(window) && ::IsWindowVisible(window)) ::EndDialog(window, IDABORT);
}

BOOL CALLBACK FindIconControl(HWND child, LPARAM context)
{
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    LONG style = ::GetWindowLongA(child, GWL_STYLE);
    // TRUE goes on to the next child; the first static icon control ends the search.
    if (lstrcmpiA(name, "Static") != 0 || (style & SS_TYPEMASK) != SS_ICON) return TRUE;
    *reinterpret_cast<HICON*>(context) = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
    return FALSE;
}

// Which of the system's message-box icons the box shows.
std::string IconOf(HWND box)
{
    HICON icon = nullptr;
    ::EnumChildWindows(box, &FindIconControl, reinterpret_cast<LPARAM>(&icon));
    if (icon == nullptr) return "";
    struct Known {
        LPCSTR id;
        const char* name;
    } known[] = {{IDI_HAND, "error"},
                 {IDI_EXCLAMATION, "exclamation"},
                 {IDI_ASTERISK, "information"},
                 {IDI_QUESTION, "question"}};
    // System icons are shared, so loading one again gives the same handle and comparing handles is
    // enough.
    for (const Known& k : known)
        if (::LoadIconA(nullptr, k.id) == icon) return k.name;
    return "other";
}
}  // namespace

INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& body)
{
    s_pendingBody = &body;
    s_pendingDialog = &dialog;
    ::SetTimer(nullptr, 0, 0, &RunPendingBody);
    INT_PTR result = dialog.DoModal();
    s_pendingBody = nullptr;
    s_pendingDialog = nullptr;
    return result;
}

BoxWatcher::BoxWatcher(const CWnd& underTest, std::function<void(HWND)> onBox)
    : m_underTest(underTest), m_onBox(std::move(onBox))
{
    s_watcher = this;
    m_hook = ::SetWindowsHookExA(WH_CBT, &BoxWatcher::HookProc, nullptr, ::GetCurrentThreadId());
}

BoxWatcher::~BoxWatcher()
{
    if (m_hook != nullptr) ::UnhookWindowsHookEx(m_hook);
    s_watcher = nullptr;
}

LRESULT CALLBACK BoxWatcher::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // The hook runs before the activation is complete, and passing the call on lets it go ahead.
    if (code == HCBT_ACTIVATE && s_watcher != nullptr) s_watcher->Seen(reinterpret_cast<HWND>(wParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void BoxWatcher::Seen(HWND window)
{
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") != 0) return;
    // The dialog under test is activated again when a box over it closes,
    // and on a loaded display that can come after its object has let go of
    // the window at the end of DoModal: its handle is kept once known.
    if (HWND underTest = m_underTest.GetSafeHwnd()) m_underTestWindow = underTest;
    if (window == m_underTestWindow) return;
    // A window is activated again when the box over it closes.
    if (std::find(windows.begin(), windows.end(), window) != windows.end()) return;
    // Recorded before m_onBox runs, so a box activated again meanwhile is not taken for a new one.
    // The closing command is posted, not sent, and so waits for the box's own message loop.
    windows.push_back(window);
    SeenBox box;
    box.caption = WindowText(window);
    if (HWND text = ::GetDlgItem(window, 0xFFFF)) box.text = WindowText(text);
    box.icon = IconOf(window);
    box.owner = ::GetWindow(window, GW_OWNER);
    boxes.push_back(box);
    if (m_onBox) m_onBox(window);
    ::PostMessageA(window, WM_COMMAND, closeWith, 0);
}

std::string BoxWatcher::Describe() const
{
    std::string text;
    for (const SeenBox& box : boxes)
        text += "\n  \"" + box.caption + "\": \"" + box.text + "\" icon " + box.icon +
                (box.owner ? ", owned" : ", no owner");
    return text;
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps round to zero.
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // The messages just dispatched may have met the condition; asking again avoids a needless
        // wait.
        if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
    return true;
}

void SendNotification(HWND dialog, int id, UINT code)
{
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::string WindowText(HWND window)
{
    int length = ::GetWindowTextLengthA(window);
    // One more than the length, for the terminating null that the resize below cuts off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}
