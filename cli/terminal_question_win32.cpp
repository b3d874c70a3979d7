/*
 * Asks a question on standard error, takes the reply as one console line, and tells whether a path
 * leads to the user's home folder. Ask rests on ReadAnswer, whose false for end of input or a
 * raised stop flag becomes a no. The home check compares file system identities, so two spellings
 * of one folder match.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "code_page.h"
#include "console_text.h"
#include "full_path.h"
#include "platform.h"
#include "stop_signals.h"
#include "terminal_question.h"

namespace {

bool SameFolder(const CString& a, const CString& b)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const CString* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW cannot open a folder.
        HANDLE handle = CreateFileW(LongPathForm(WidePath(*paths[i])).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        BOOL got = GetFileInformationByHandle(handle, &info[i]);
        CloseHandle(handle);
        if (!got) return false;
    }
    // A file index is unique only within its volume, so the serial number must match too.
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace

bool TerminalQuestion::Possible()
{
    DWORD mode;
    // GetConsoleMode fails for a pipe or a file, which rules out redirected input.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE && IsTerminal(stderr);
}

bool TerminalQuestion::Ask(const char* question)
{
    std::string answer;
    return ReadAnswer(question, answer) && IsYes(answer);
}

bool TerminalQuestion::ReadAnswer(const char* question, std::string& answer)
{
    // What was typed before the question could be seen (a "y" meant for
    // something else) answers nothing.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    PrintText(stderr, "%s", question);
    std::fflush(stderr);
    // Ctrl+C ends the console's read of the line, and raises the flag.
    char line[256];
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    // The flag counts even when a line was read; `answer` then keeps what the caller had in it.
    if (!read || StopSignals::Caught()) {
        std::fputc('\n', stderr);
        return false;
    }
    answer = line;
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return true;
}

bool TerminalQuestion::IsHomeFolder(const CString& path)
{
    std::string home;
    return EnvironmentVariable("USERPROFILE", home) && !home.empty() && SameFolder(path, home.c_str());
}
