#include "tarnwick_app.h"

#include "tarnwick_dlg.h"

BEGIN_MESSAGE_MAP(CTarnwickApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTarnwickApp::CTarnwickApp() : CWinApp(nullptr) {}

// The one application object.
CTarnwickApp theApp;

BOOL CTarnwickApp::InitInstance()
{
    Enable3dControls();

    CTarnwickDlg dlg;
    m_pMainWnd = &dlg;
    // However the dialog ends, the program ends with it.
    dlg.DoModal();
    // FALSE: the framework does not enter its message loop.
    return FALSE;
}
