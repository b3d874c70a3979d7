/*
 * Moves values between dialog controls and fields, in the direction m_bSaveAndValidate gives. Each
 * DDX function first gets its window from PrepareCtrl, so a missing control throws before a value
 * is touched.
 */
#include "data_exchange.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "wnd.h"

HWND CDataExchange::PrepareCtrl(int id) const
{
    HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
    if (control == nullptr) throw std::logic_error("the dialog has no control with id " + std::to_string(id));
    return control;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    HWND window = pDX->PrepareCtrl(id);
    if (control.GetSafeHwnd() != window) control.Attach(window);
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    HWND box = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(box, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessageA(box, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    HWND box = pDX->PrepareCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowTextA(box, value);
        return;
    }
    int length = ::GetWindowTextLengthA(box);
    // One more than the text for the terminating null: a length of 5 gives a buffer of 6.
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(box, text.data(), length + 1);
    // The copied count decides, as GetWindowTextLengthA may report more than the text holds.
    value = CString(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}
