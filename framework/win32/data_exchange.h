// Dialog data exchange: binds a control to a control object, a check box
// to a switch, an edit box to a string.
// Departs from the functions it imitates: no validation step (saving
// cannot fail); a check box is loaded as ticked for any non-zero switch;
// an id without a control raises std::logic_error, a fault of the
// program's own template.
#pragma once

#include <windows.h>

#include "cstring.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls into fields; FALSE: fields into controls

    // The window of control `id` of the dialog.
    HWND PrepareCtrl(int id) const;
};

// Attaches `control` to the dialog's control `id` (the first exchange
// does it; afterwards it is already attached and nothing changes).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// A check box and a switch: the check state, 0 clear and 1 ticked.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// An edit box and its whole text, of any length.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
