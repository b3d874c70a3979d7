#include "queued_input.h"

namespace {

void DropRange(HWND window, UINT first, UINT last)
{
    // The device queue and the posted messages only: a message another
    // thread sends is answered by the loop, not here.
    const UINT flags = PM_REMOVE | PM_NOYIELD | PM_QS_INPUT | PM_QS_POSTMESSAGE;
    MSG message;
    while (PeekMessageA(&message, window, first, last, flags)) {}
}

}  // namespace

void DropQueuedInput(HWND window)
{
    if (window == nullptr) return;
    DropRange(window, WM_KEYFIRST, WM_KEYLAST);
    DropRange(window, WM_MOUSEFIRST, WM_MOUSELAST);
    DropRange(window, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
}
