// CWinApp: the one application object, the program's start (AfxWinMain),
// its name, its wait cursor and its message boxes; and the Afx functions
// that reach them.
// Departs from the class it imitates: no document templates, profile,
// idle processing or help files (OnHelp shows nothing); LoadIcon is
// declared as LoadIconA, the name the <windows.h> macro gives it; a string
// resource is loaded with AfxLoadString rather than CString::LoadString,
// because the portable CString knows nothing of resources.
#pragma once

#include <windows.h>

#include "afxres.h"
#include "cmd_target.h"
#include "cstring.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // With a null name the application is named by the string
    // AFX_IDS_APP_TITLE, or, without one, by the executable's file name
    // without its extension.
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; not entered when InitInstance returns FALSE.
    virtual int Run();
    // Every AfxMessageBox comes here: captioned with the application name
    // and owned by the main window (or the box it shows on top).
    virtual int DoMessageBox(const char* prompt, UINT type, UINT helpId);
    // 1 shows the wait cursor, -1 takes one back, 0 shows it again if on.
    virtual void DoWaitCursor(int code);
    // Called inside a catch block with the exception a window procedure
    // caught: reports it with the framework's error box.
    virtual LRESULT ProcessWndProcException(UINT message);

    BOOL Enable3dControls();
    // The icon group `id` of the program's resources at the system's
    // standard icon size.
    HICON LoadIconA(UINT id) const;
    void OnHelp();

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    const char* m_lpCmdLine = "";
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
};

CWinApp* AfxGetApp();
const char* AfxGetAppName();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);
// String resource `id` into `text`, whatever its length; FALSE (and an
// empty text) when there is none.
BOOL AfxLoadString(UINT id, CString& text);
// The window a new box or dialog should belong to: the parent if given,
// otherwise the main window, and of either whichever box it shows on top.
HWND AfxGetSafeOwner(CWnd* pParent);

// The program's start after the run time's: initialises the application
// object, runs InitInstance, and returns the process's exit code.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// The caller's exception (call only inside a catch block), reported by the
// application object's ProcessWndProcException.
LRESULT AfxProcessWndProcException(UINT message);
