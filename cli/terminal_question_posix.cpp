#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stop_signals.h"
#include "terminal_question.h"

bool TerminalQuestion::Possible() { return ::isatty(0) != 0 && ::isatty(2) != 0; }

bool TerminalQuestion::Ask(const char* question)
{
    std::string answer;
    return ReadAnswer(question, answer) && IsYes(answer);
}

bool TerminalQuestion::ReadAnswer(const char* question, std::string& answer)
{
    // What was typed before the question could be seen (a "y" meant for
    // something else) answers nothing.
    ::tcflush(0, TCIFLUSH);
    std::fputs(question, stderr);
    std::fflush(stderr);
    answer.clear();
    // The signals only raise a flag (StopSignals), and a read they
    // interrupt goes on: the wait looks at the flag as it goes.
    for (;;) {
        if (StopSignals::Caught()) break;
        struct pollfd input = {0, POLLIN, 0};
        int ready = ::poll(&input, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char c;
        ssize_t got = ::read(0, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (c == '\n') {
            if (StopSignals::Caught()) break;
            return true;
        }
        answer += c;
    }
    std::fputc('\n', stderr);  // the next message on a line of its own
    return false;
}

bool TerminalQuestion::IsHomeFolder(const CString& path)
{
    const char* home = std::getenv("HOME");
    struct stat folder, homeFolder;
    return home != nullptr && *home != '\0' && ::stat(path, &folder) == 0 && ::stat(home, &homeFolder) == 0 &&
           folder.st_dev == homeFolder.st_dev && folder.st_ino == homeFolder.st_ino;
}
