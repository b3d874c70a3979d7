/*
 * Holds the application object and the free functions that reach it through s_pApp. The
 * constructor registers the object, so it must exist before AfxWinMain runs; AfxWinMain then fills
 * in the start parameters, calls InitInstance and, if that succeeds, the message loop in Run.
 * Message boxes, the wait cursor and exception reports go through the same object, and resources
 * are looked up with its instance handle. Most of the free functions have a fallback for when no
 * object is registered.
 */
#include "win_app.h"

#include <vector>

#include "code_page.h"
#include "error_box.h"
#include "message_box.h"
#include "wnd.h"

namespace {
CWinApp* s_pApp = nullptr;

CString ExecutableBaseName()
{
    std::vector<char> path(MAX_PATH);
    for (;;) {
        DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return CString();
        // A result equal to the buffer size means the path was cut, so the loop retries with twice
        // the room.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t start = path.size();
    while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
    std::size_t end = path.size();
    // Searches back to the last dot of the file name alone: "C:\a.b\tool.x.exe" gives "tool.x",
    // and a name without a dot stays whole.
    for (std::size_t i = path.size(); i > start; --i) {
        if (path[i - 1] == '.') {
            end = i - 1;
            break;
        }
    }
    return CString(path.data() + start, end - start);
}
}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* pszAppName)
{
    // Done before any static object was built; named here so that every
    // dialog program has it.
    SelectAnsiMultibyteCodePage();
    s_pApp = this;
    // Must be set before AfxLoadString below, which reads it through s_pApp.
    m_hInstance = ::GetModuleHandleA(nullptr);
    if (pszAppName != nullptr) {
        m_strAppName = pszAppName;
    } else if (!AfxLoadString(AFX_IDS_APP_TITLE, m_strAppName)) {
        m_strAppName = ExecutableBaseName();
    }
    // Points into m_strAppName, so it has to be set again whenever that string changes.
    m_pszAppName = m_strAppName;
}

CWinApp::~CWinApp()
{
    // A later object may have taken the place; its registration must stay.
    if (s_pApp == this) s_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run()
{
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    ExitInstance();
    // The loop ends on WM_QUIT, whose wParam is the exit code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT /*helpId*/)
{
    // A box of kind OK or OK/Cancel without an icon of its own gets the
    // exclamation mark, Yes/No boxes the question mark.
    if ((type & MB_ICONMASK) == 0) {
        // The mask drops the other flags, so MB_YESNO | MB_DEFBUTTON2 still counts as a Yes/No
        // box.
        UINT buttons = type & MB_TYPEMASK;
        type |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    }
    return ::MessageBoxA(AfxGetSafeOwner(nullptr), prompt, m_pszAppName, type);
}

void CWinApp::DoWaitCursor(int code)
{
    m_nWaitCursorCount += code;
    if (m_nWaitCursorCount > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        // Saved at the first Begin alone. With two nested Begins the second finds the wait cursor
        // already showing, and saving that would make the last End restore it.
        if (code > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = previous;
        return;
    }
    // An End without a Begin must not leave a negative count, which would swallow the next Begin.
    m_nWaitCursorCount = 0;
    HCURSOR restore = m_hcurWaitCursorRestore;
    m_hcurWaitCursorRestore = nullptr;
    ::SetCursor(restore != nullptr ? restore : ::LoadCursorA(nullptr, IDC_ARROW));
}

// Call it inside a catch block, since AfxReportException rethrows the current exception.
LRESULT CWinApp::ProcessWndProcException(UINT /*message*/)
{
    AfxReportException();
    return 0;
}

// Three-dimensional controls are the system's own look since Windows 95.
BOOL CWinApp::Enable3dControls() { return TRUE; }

HICON CWinApp::LoadIconA(UINT id) const
{
    const char* name = MAKEINTRESOURCEA(id);
    return ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return s_pApp; }

const char* AfxGetAppName() { return s_pApp != nullptr ? s_pApp->m_pszAppName : ""; }

CWnd* AfxGetMainWnd() { return s_pApp != nullptr ? s_pApp->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() { return s_pApp != nullptr ? s_pApp->m_hInstance : ::GetModuleHandleA(nullptr); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

// The program keeps every resource in its own executable.
HINSTANCE AfxFindResourceHandle(const char* /*name*/, const char* /*type*/) { return AfxGetResourceHandle(); }

BOOL AfxLoadString(UINT id, CString& text)
{
    // LoadStringA gives no length; a buffer that comes back full may have cut the string.
    std::vector<char> buffer(256);
    for (;;) {
        int length = ::LoadStringA(AfxGetResourceHandle(), id, buffer.data(), static_cast<int>(buffer.size()));
        if (length <= 0) {
            text.Empty();
            return FALSE;
        }
        // With 256 bytes, 254 characters are accepted; 255 fill the buffer and may be a cut
        // string, so it grows to 512.
        if (static_cast<std::size_t>(length) + 1 < buffer.size()) {
            text = CString(buffer.data(), static_cast<std::size_t>(length));
            return TRUE;
        }
        buffer.resize(buffer.size() * 2);
    }
}

HWND AfxGetSafeOwner(CWnd* pParent)
{
    CWnd* wnd = pParent != nullptr ? pParent : AfxGetMainWnd();
    HWND owner = wnd != nullptr ? wnd->GetSafeHwnd() : nullptr;
    if (owner == nullptr) return nullptr;
    // Gives the popup last active over the owner, or the owner itself, so a box opens above a
    // dialog already showing.
    return ::GetLastActivePopup(owner);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return -1;
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine != nullptr ? lpCmdLine : "";
    app->m_nCmdShow = nCmdShow;
    try {
        // When InitInstance declines, the message loop is skipped and ExitInstance supplies the
        // exit code.
        if (!app->InitInstance()) return app->ExitInstance();
        return app->Run();
    } catch (...) {
        AfxReportException();
        return -1;
    }
}

LRESULT AfxProcessWndProcException(UINT message)
{
    if (CWinApp* app = AfxGetApp()) return app->ProcessWndProcException(message);
    AfxReportException();
    return 0;
}
