/*
 * Runs a modal dialog from a resource template and turns its window messages into message map
 * calls. DoModal hands the object to DialogProc as the WM_INITDIALOG parameter; DialogProc keeps
 * it in DWLP_USER and finds it there for later messages, until WM_NCDESTROY cuts the link.
 * HandleMessage places the window and calls OnInitDialog, or looks for a handler and passes its
 * result back the way the dialog manager expects. UpdateData fills the controls at the start and
 * reads them back in OnOK.
 */
#include "dialog.h"

#include "win_app.h"

// The entries point to virtual members, so a derived class that overrides OnOK or OnCancel needs
// no entry of its own.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {
// The messages whose result a dialog procedure returns itself instead of
// through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message)
{
    switch (message) {
    // clang-format off
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
        // clang-format on
    }
}

// The position a dialog template gives, read from the resource itself:
// an extended template starts with version 1 and 0xFFFF.
bool TemplateAtOrigin(HINSTANCE instance, UINT templateId)
{
    HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(templateId), RT_DIALOG);
    if (found == nullptr) return false;
    const BYTE* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, found)));
    DWORD size = ::SizeofResource(instance, found);
    if (bytes == nullptr) return false;
    const WORD* words = reinterpret_cast<const WORD*>(bytes);
    bool extended = size >= 4 && words[0] == 1 && words[1] == 0xFFFF;
    // Where x and y start: after two DWORDs and a WORD in the plain header (10 bytes), after two
    // WORDs, three DWORDs and a WORD in the extended one (18).
    std::size_t offset = extended ? 18 : 10;
    if (size < offset + 4) return false;
    const short* position = reinterpret_cast<const short*>(bytes + offset);
    return position[0] == 0 && position[1] == 0;
}

void CentreWindow(HWND window, HWND owner)
{
    RECT own{};
    ::GetWindowRect(window, &own);
    HMONITOR monitor = ::MonitorFromWindow(owner != nullptr ? owner : window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoA(monitor, &info);
    RECT area = info.rcWork;
    RECT over = area;
    // A hidden or minimised owner has no useful rectangle, so the box is then centred in the work
    // area.
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &over);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    // An owner from 100 to 900 and a box 300 wide give (100 + 900 - 300) / 2 = 350.
    int x = (over.left + over.right - width) / 2;
    int y = (over.top + over.bottom - height) / 2;
    // Keep the whole box on the screen, its caption first.
    if (x + width > area.right) x = area.right - width;
    if (x < area.left) x = area.left;
    if (y + height > area.bottom) y = area.bottom - height;
    // Must follow the bottom check: in an area from 0 to 1080, a box 1200 high first gets y =
    // -120, then 0 here.
    if (y < area.top) y = area.top;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal()
{
    HWND owner = AfxGetSafeOwner(m_pParentWnd);
    // A window cannot be its own owner.
    if (owner == m_hWnd) owner = nullptr;
    INT_PTR result = ::DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), owner,
                                       &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = hWnd;
        ::SetWindowLongPtrA(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
    }
    // Messages that come before WM_INITDIALOG (WM_SETFONT) find no object.
    if (dialog == nullptr) return FALSE;
    INT_PTR result = dialog->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(hWnd, DWLP_USER, 0);
        // Cleared after HandleMessage, so a handler for this last message still has a valid
        // m_hWnd.
        dialog->m_hWnd = nullptr;
    }
    return result;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An exception must not unwind through the system's code that called
    // us; it ends here, the application reports it, and the message counts
    // as handled.
    try {
        if (message == WM_INITDIALOG) {
            // Done before OnInitDialog, so an override can still move the window.
            CentreIfUnplaced();
            return OnInitDialog();
        }
        LRESULT result = 0;
        // FALSE leaves the message to the dialog manager's default handling.
        if (!OnWndMsg(message, wParam, lParam, result)) return FALSE;
        if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    } catch (...) {
        AfxProcessWndProcException(message);
        return TRUE;
    }
}

void CDialog::CentreIfUnplaced()
{
    LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    // Each of these styles already settles the placement, so the template's 0, 0 is then meant as
    // it stands.
    if (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) return;
    if (!TemplateAtOrigin(AfxGetResourceHandle(), m_nIDTemplate)) return;
    CentreWindow(m_hWnd, ::GetWindow(m_hWnd, GW_OWNER));
}
