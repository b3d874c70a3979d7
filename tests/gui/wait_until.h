// Waiting on a condition of another process's windows, with a deadline
// instead of a fixed pause.
#pragma once

#include <windows.h>

namespace gui {

// Long enough for a Wine process to start on a loaded machine; a condition
// that holds returns at once.
constexpr DWORD kDefaultTimeoutMs = 20000;

// Checks `condition` until it holds or `timeoutMs` has passed; returns
// whether it held. Between checks the thread waits a few milliseconds for
// its own messages, so windows of this thread (none, usually) stay served.
template <class Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = kDefaultTimeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start >= timeoutMs) return condition();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

}  // namespace gui
