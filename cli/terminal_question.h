// The question a run asks before deleting when a person is at a terminal:
// standard input and standard error both terminals. Scripts, pipes and CI
// are never asked.
#pragma once

#include <string>

#include "../framework/cstring.h"

class TerminalQuestion {
public:
    static bool Possible();
    // Writes `question` on standard error and reads one line of standard
    // input: true only for "y" or "yes" (any letter case). Anything else,
    // end of input and a stop signal (StopSignals) are a no.
    static bool Ask(const char* question);
    // Writes `question` and reads one line of standard input into
    // `answer`, without its end; false for end of input or a stop signal.
    static bool ReadAnswer(const char* question, std::string& answer);
    // Whether `path` is the user's home folder ($HOME; on Windows %USERPROFILE%).
    static bool IsHomeFolder(const CString& path);
};

// Whether `answer`, a line as typed, says yes.
bool IsYes(const std::string& answer);
