// One started copy of the dialog program: its process, its main dialog, and
// the end of both. Each test case starts its own, so cases that run in
// parallel never see each other's windows.
#pragma once

#include <windows.h>

#include <string>

namespace gui {

// The Windows path of the built Tarnwick.exe.
std::string BuiltProgram();

class TarnwickProcess {
public:
    // Starts `program` with `workingFolder` as its current directory, where
    // the program writes "Cleaning Log.txt". `arguments` follow the quoted
    // program name on the command line.
    TarnwickProcess(const std::string& program, const std::string& workingFolder, const std::string& arguments = "");
    // Ends the program if a test left it running.
    ~TarnwickProcess();
    TarnwickProcess(const TarnwickProcess&) = delete;
    TarnwickProcess& operator=(const TarnwickProcess&) = delete;

    DWORD id() const { return m_info.dwProcessId; }
    bool started() const { return m_info.hProcess != nullptr; }

    // The main dialog (a #32770 window with the Start Cleaning button),
    // once it is visible and initialised; null if it does not appear in time.
    HWND WaitForMainDialog();

    bool WaitForExit(DWORD timeoutMs);
    bool HasExited() const;

private:
    PROCESS_INFORMATION m_info = {};
};

}  // namespace gui
