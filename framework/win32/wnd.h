// CWnd: a window handle with the calls the dialogs make on it, and the
// dispatch of a window message through the message maps.
// Departs from the class it imitates: no handle map and no subclassing
// (an object is bound to its window by the dialog procedure or attached
// with Attach); Default() asks for the system's default processing once
// the handler returns instead of running it at once. Members that share a
// name with a <windows.h> macro are declared under the ANSI name the
// macro gives (SendMessageA, MessageBoxA), so a call reads the same with
// or without the macro and no translation unit can rename it differently.
#pragma once

#include <windows.h>

#include "cmd_target.h"
#include "cstring.h"

class CDataExchange;
class CMenu;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL Attach(HWND hWnd);

    LRESULT SendMessageA(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Moves values between the controls and the fields bound to them:
    // TRUE reads every control into its field, FALSE writes every field
    // into its control. While it runs, notifications from the window's
    // own controls reach no handler.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    bool IsExchangingData() const { return m_nExchangeDepth > 0; }

    CMenu* GetSystemMenu(BOOL bRevert) const;
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void SetRedraw(BOOL bRedraw = TRUE) { SendMessageA(WM_SETREDRAW, bRedraw, 0); }

    // A modal message box owned by this window; the caption defaults to
    // the application name.
    int MessageBoxA(const char* text, const char* caption = nullptr, UINT type = MB_OK) const;

    // Runs the first map entry for the message. True when a handler took
    // it (its value is in `result`); false leaves it to the default
    // processing. Commands no entry of the window takes go to the
    // application object's map.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

protected:
    // Asks for the default processing of the message being handled.
    LRESULT Default();
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    friend class ExchangeScope;
    int m_nExchangeDepth = 0;
    bool m_bDefaultRequested = false;
};
