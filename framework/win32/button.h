// CButton: a push button or check box control of the dialog, attached by
// DDX_Control.
// Departs from the class it imitates: only SetIcon, the picture of an icon
// button; check states go through the data exchange.
#pragma once

#include <windows.h>

#include "wnd.h"

class CButton : public CWnd {
public:
    // Shows `icon` on a BS_ICON button; returns the previous picture.
    HICON SetIcon(HICON icon)
    {
        return reinterpret_cast<HICON>(SendMessageA(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    }
};
