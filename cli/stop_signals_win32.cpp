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
    // Before the run has begun there is nothing to wait for, and nothing
    // was done: the status is the stop's own.
    if (s_reported == nullptr) ExitProcess(static_cast<UINT>(StopSignals::ExitStatus()));
    WaitForSingleObject(s_reported, INFINITE);
    ExitProcess(static_cast<UINT>(s_status.load()));
    return TRUE;
}

// Installed while the program is loaded, by the first of its TLS
// callbacks, which the loader calls once the DLLs are started and before
// the run time's own start-up, static objects and main: the system's
// default for Ctrl+C ends the process where it stands, with status 0 and
// no word. From here on a Ctrl+C only raises the flag, which main and the
// run look at.
void NTAPI OnProgramLoad(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_PROCESS_ATTACH) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace

// The loader calls the callbacks between the markers .CRT$XLA and .CRT$XLZ
// in the order of their sections' names; the run time's own are XLC on.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK g_tarnwickOnLoad = OnProgramLoad;

// The handler is in place since the program was loaded; the run now has
// an end for a closing console to wait for.
void StopSignals::Catch() { s_reported = CreateEventA(nullptr, TRUE, FALSE, nullptr); }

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
