// A stand-in for a program the command line starts (git.exe, vswhere.exe),
// copied to where that program would be. What it does is written in
// "stand-in.txt" beside it: a first line "sleep" (it never answers), "git"
// (the lines that follow are its answer, each ended by a NUL, as
// `git ls-files -z` writes paths) or "lines" (each ended by CR LF, as
// vswhere writes). It leaves "ran.txt" beside itself, with its command
// line, so a test sees which copy ran.
#include <windows.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string folder(self, length);
    folder.erase(folder.rfind('\\') + 1);
    std::ofstream(folder + "ran.txt") << GetCommandLineA() << "\n";
    std::ifstream script(folder + "stand-in.txt");
    std::string mode;
    std::getline(script, mode);
    if (mode == "sleep") Sleep(INFINITE);
    std::string line;
    std::ostringstream answer;
    while (std::getline(script, line)) {
        answer << line;
        if (mode == "git")
            answer << '\0';
        else
            answer << "\r\n";
    }
    const std::string text = answer.str();
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}
