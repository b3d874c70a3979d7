// Input that reached a window while its thread was busy with one long
// handler, and would act only once the handler is over.
#pragma once

#include <windows.h>

// Drops the keyboard and mouse messages (client and non-client) waiting
// in the calling thread's queue for `window` and its children, from the
// devices and posted alike. Sent messages are left for the message loop.
void DropQueuedInput(HWND window);

// Drops the input queued for a window when the scope ends, however it ends.
class QueuedInputDrop {
public:
    explicit QueuedInputDrop(HWND window) : m_window(window) {}
    ~QueuedInputDrop() { DropQueuedInput(m_window); }
    QueuedInputDrop(const QueuedInputDrop&) = delete;
    QueuedInputDrop& operator=(const QueuedInputDrop&) = delete;

private:
    HWND m_window;
};
