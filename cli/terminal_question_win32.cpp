#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "git_command.h"
#include "platform.h"
#include "stop_signals.h"
#include "terminal_question.h"

bool TerminalQuestion::Possible()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE && IsTerminal(stderr);
}

bool TerminalQuestion::Ask(const char* question)
{
    std::fputs(question, stderr);
    std::fflush(stderr);
    // Ctrl+C ends the console's read of the line, and raises the flag.
    char line[256];
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    if (!read || StopSignals::Caught()) {
        std::fputc('\n', stderr);
        return false;
    }
    std::string answer = line;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return IsYes(answer);
}

bool TerminalQuestion::IsHomeFolder(const CString& path)
{
    const char* home = std::getenv("USERPROFILE");
    return home != nullptr && *home != '\0' && GitCommand::SameFolder(path, home);
}
