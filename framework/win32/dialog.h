// CDialog: a modal dialog built from a template in the program's resources.
// The object is bound to its window in the dialog procedure when the
// window receives WM_INITDIALOG, before any handler of ours can run; the
// procedure catches every exception a handler lets out and has the
// application report it, and the dialog stays open.
// Departs from the class it imitates: modal only (no Create), the template
// comes from the resources by id; a dialog whose template sits at 0, 0
// without DS_CENTER, DS_CENTERMOUSE or DS_ABSALIGN is centred over its
// owner, or in the work area when it has none.
#pragma once

#include <windows.h>

#include "wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog until EndDialog; returns its result, or -1 when the
    // window could not be created. With no parent the owner is the
    // application's main window (or whatever it shows on top), if any.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // Loads the controls from the fields. Returning TRUE lets the dialog
    // manager put the focus on the first control with a tab stop.
    virtual BOOL OnInitDialog();
    // Reads the controls into the fields and ends the dialog with IDOK.
    virtual void OnOK();
    // Ends the dialog with IDCANCEL without reading the controls.
    virtual void OnCancel();

protected:
    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CentreIfUnplaced();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
