// CListBox: a list box control of the dialog, attached by DDX_Control.
// Departs from the class it imitates: only the calls the log needs; GetText
// into a CString reads the length first, so a row of any length is read whole.
#pragma once

#include <windows.h>

#include "cstring.h"
#include "wnd.h"

class CListBox : public CWnd {
public:
    void ResetContent() { SendMessageA(LB_RESETCONTENT); }
    // The new row's index, or LB_ERR / LB_ERRSPACE when the box refuses it.
    int AddString(const char* text)
    {
        return static_cast<int>(SendMessageA(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int GetCount() const { return static_cast<int>(SendMessageA(LB_GETCOUNT)); }
    int GetTextLen(int index) const
    {
        return static_cast<int>(SendMessageA(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    }
    // Row `index`; an empty text for an index out of range.
    void GetText(int index, CString& text) const;
};
