// CMenu: a menu handle, as the system menu of a window gives it.
// Departs from the class it imitates: FromHandle keeps one wrapper per
// handle for the life of the process (there is no idle-time clean-up;
// a program sees a handful of menus), single-threaded; AppendMenu is
// declared as AppendMenuA, the name the <windows.h> macro gives it.
#pragma once

#include <windows.h>

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    // The wrapper of `hMenu`, or null for a null handle.
    static CMenu* FromHandle(HMENU hMenu);
    HMENU GetSafeHmenu() const { return m_hMenu; }
    BOOL AppendMenuA(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr)
    {
        return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
};
