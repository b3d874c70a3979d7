#include "stop_signals.h"

#include <windows.h>

#include <atomic>

namespace {

// What was caught: the console event plus one, 0 for none. The handler
// runs on a thread of its own, which the system starts for each event.
std::atomic<int> s_caught{0};
std::atomic<int> s_status{0};
HANDLE s_reported = nullptr;  // set once the run has written everything

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int none = 0;
    s_caught.compare_exchange_strong(none, static_cast<int>(event) + 1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;  // the run stops by itself
    // The console is closing (or the user logs off): the process ends as
    // soon as this returns, so it returns only through the end of the
    // process, once the run has written its lines, log file and summary.
    // (The system ends a handler that takes too long all the same.)
    if (s_reported != nullptr) WaitForSingleObject(s_reported, INFINITE);
    ExitProcess(static_cast<UINT>(s_status.load()));
    return TRUE;
}

}  // namespace

void StopSignals::Catch()
{
    s_reported = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StopSignals::Caught() { return s_caught.load() != 0; }

int StopSignals::ExitStatus()
{
    switch (s_caught.load() - 1) {
    case -1: return 0;
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return 130;
    default: return 129;  // closed, logged off, shut down: a hang-up
    }
}

const char* StopSignals::Name()
{
    switch (s_caught.load() - 1) {
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "the closing of the console";
    default: return "the end of the session";
    }
}

void StopSignals::RunReported(int status)
{
    s_status.store(status);
    if (s_reported != nullptr) SetEvent(s_reported);
}
