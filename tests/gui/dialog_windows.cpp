#include "dialog_windows.h"

#include "wait_until.h"
#include "window_query.h"

namespace gui {

std::vector<HWND> OtherDialogs(DWORD processId, HWND mainDialog)
{
    std::vector<HWND> dialogs;
    for (HWND window : TopLevelWindows(processId, "#32770", false))
        if (window != mainDialog) dialogs.push_back(window);
    return dialogs;
}

HWND WaitForOtherDialog(DWORD processId, HWND mainDialog)
{
    HWND found = nullptr;
    WaitUntil([&] {
        std::vector<HWND> dialogs = OtherDialogs(processId, mainDialog);
        found = dialogs.size() == 1 && IsWindowVisible(dialogs[0]) ? dialogs[0] : nullptr;
        return found != nullptr;
    });
    if (found) Settle(found);
    return found;
}

bool IsMessageBox(HWND dialog) { return GetDlgItem(dialog, kMessageBoxTextId) != nullptr; }

MessageBoxView ReadMessageBox(HWND box)
{
    // Seen from another process, a box just shown may not yet carry its
    // text and buttons; the reader waits for both before it looks.
    WaitUntil(
        [&] {
            return !Text(GetDlgItem(box, kMessageBoxTextId)).empty() &&
                   (GetDlgItem(box, IDOK) || GetDlgItem(box, IDCANCEL) || GetDlgItem(box, IDYES));
        },
        5000);
    MessageBoxView view;
    view.caption = Text(box);
    view.text = Text(GetDlgItem(box, kMessageBoxTextId));
    HWND icon = GetDlgItem(box, kMessageBoxIconId);
    view.hasIcon = icon && IsWindowVisible(icon);
    for (HWND child : Children(box)) {
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        const LONG kind = style & BS_TYPEMASK;
        if (ClassName(child) == "Button" && IsWindowVisible(child) &&
            (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON))
            view.buttons.push_back(Text(child));
    }
    return view;
}

bool PressAndWaitGone(HWND dialog, int buttonId)
{
    HWND button = GetDlgItem(dialog, buttonId);
    if (!button) return false;
    HWND owner = GetWindow(dialog, GW_OWNER);
    // Not SendMessage: the click may start a modal loop of its own, and the
    // sender would wait as long as it lasts.
    SendNotifyMessageA(button, BM_CLICK, 0, 0);
    const bool gone = WaitUntil([&] { return !IsWindow(dialog); });
    if (owner) Settle(owner);
    return gone;
}

}  // namespace gui
