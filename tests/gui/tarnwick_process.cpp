/*
 * Starts the program, finds its main dialog and ends the process together with the object. The
 * process handle tells the state: it is null after a failed start, and then the waits return at
 * once and the destructor has nothing to do.
 */
#include "tarnwick_process.h"

#include "resource.h"
#include "wait_until.h"
#include "window_query.h"

#include <gtest/gtest.h>

namespace gui {

std::string BuiltProgram()
{
    // CMake passes the program's path as the build machine sees it; under
    // Wine the Linux root is drive Z:.
    std::string path = TARNWICK_EXE_UNIX_PATH;
    // "/build/Tarnwick.exe" becomes "Z:\build\Tarnwick.exe".
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

TarnwickProcess::TarnwickProcess(const std::string& program, const std::string& workingFolder,
                                 const std::string& arguments)
{
    // The quotes keep a path with spaces together as the first argument.
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, workingFolder.c_str(),
                        &startup, &m_info)) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        m_info = {};
        return;
    }
    CloseHandle(m_info.hThread);
    m_info.hThread = nullptr;
}

TarnwickProcess::~TarnwickProcess()
{
    if (!m_info.hProcess) return;
    if (!HasExited()) {
        TerminateProcess(m_info.hProcess, 1);
        // TerminateProcess returns before the process is gone. The wait, of at most 10 seconds,
        // gives it time to let go of its files.
        WaitForSingleObject(m_info.hProcess, 10000);
    }
    CloseHandle(m_info.hProcess);
}

HWND TarnwickProcess::WaitForMainDialog()
{
    if (!started()) return nullptr;
    HWND dialog = nullptr;
    WaitUntil([&] {
        // Message boxes are of class #32770 too, so the button decides which window is the main
        // dialog.
        for (HWND window : TopLevelWindows(id(), "#32770"))
            if (GetDlgItem(window, IDC_START_CLEANING)) {
                dialog = window;
                return true;
            }
        // A program that has ended cannot open a dialog any more, so the wait stops early and the
        // result stays null.
        return HasExited();
    });
    if (dialog) Settle(dialog);
    return dialog;
}

bool TarnwickProcess::WaitForExit(DWORD timeoutMs)
{
    return started() && WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

// A program that never started counts as exited here, while WaitForExit returns false for it.
bool TarnwickProcess::HasExited() const
{
    return !started() || WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0;
}

}  // namespace gui
