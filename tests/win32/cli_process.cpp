#include "cli_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const DWORD kRunTimeoutMs = 120000;

// The program's Windows path: Wine maps drive Z: to the Linux root.
std::string CliExecutable()
{
    std::string path = "Z:" TARNWICK_CLI_EXE;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// One argument as the run time's parser reads it back: quoted when it
// holds a blank or a quote or is empty; backslashes doubled only before a
// quote, the closing one included.
std::string QuotedArgument(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. Before a quote
        // they are doubled and one more escapes the quote, so a\"b gets three backslashes; before
        // another character, as in C:\my dir, they stay as they are.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// `text` in UTF-16: from UTF-8, or where it is none from the ANSI code page.
std::wstring Wide(const std::string& text)
{
    if (text.empty()) return std::wstring();
    UINT codePage = CP_UTF8;
    int size = static_cast<int>(text.size());
    int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (count <= 0) count = MultiByteToWideChar(codePage = CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], count);
    return wide;
}

// Sets variables for as long as it lives; the child inherits them.
// Set in UTF-16, from the test's UTF-8, so that a value can hold any name.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables)
    {
        for (const auto& variable : variables) {
            const std::wstring name = Wide(variable.first);
            std::vector<wchar_t> old(32768);
            DWORD length = GetEnvironmentVariableW(name.c_str(), old.data(), static_cast<DWORD>(old.size()));
            const bool present = length > 0 && length < old.size();
            m_saved.push_back({name, present, std::wstring(old.data(), present ? length : 0)});
            SetEnvironmentVariableW(name.c_str(), Wide(variable.second).c_str());
        }
    }
    ~ScopedEnvironment()
    {
        for (const Saved& saved : m_saved)
            SetEnvironmentVariableW(saved.name.c_str(), saved.present ? saved.value.c_str() : nullptr);
    }

private:
    struct Saved {
        std::wstring name;
        bool present;
        std::wstring value;
    };
    std::vector<Saved> m_saved;
};

// Reads what `pipe` holds now, up to `limit` bytes in all, without
// waiting; closes it at the limit or once every writer has closed it.
// True when anything was read.
bool ReadWaiting(HANDLE& pipe, std::string& into, std::size_t limit)
{
    // A null handle marks a pipe that was closed by an earlier call; the reference lets this
    // function set that mark for the caller.
    if (pipe == nullptr) return false;
    bool read = false;
    for (;;) {
        DWORD waiting = 0;
        // Peeking first is what avoids waiting, since ReadFile on an empty pipe blocks. The peek
        // fails once the write ends are closed and the data is used up.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || into.size() >= limit) {
            CloseHandle(pipe);
            pipe = nullptr;
            return read;
        }
        if (waiting == 0) return read;
        char buffer[4096];
        // Never asks past the limit: with a limit of 10, 6 bytes held and 100 waiting, it reads 4,
        // and the next round closes the pipe.
        DWORD want = static_cast<DWORD>(std::min<std::size_t>({sizeof buffer, waiting, limit - into.size()}));
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, want, &got, nullptr) || got == 0) return read;
        into.append(buffer, got);
        read = true;
    }
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const CliOptions& options)
{
    CliResult result;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead = nullptr, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inheritable, 0)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return result;
    }
    if (options.errorToNul)
        errWrite = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                               nullptr);
    else
        CreatePipe(&errRead, &errWrite, &inheritable, 0);
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                            nullptr);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    if (options.outputFile) {
        CloseHandle(outWrite);
        DuplicateHandle(GetCurrentProcess(), options.outputFile, GetCurrentProcess(), &outWrite, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    }
    if (errRead) SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine = QuotedArgument(CliExecutable());
    for (const std::string& argument : arguments) commandLine += " " + QuotedArgument(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    BOOL started;
    {
        ScopedEnvironment environment(options.environment);
        std::wstring line = Wide(commandLine);
        line.push_back(L'\0');
        const std::wstring directory = Wide(options.directory);
        started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 options.directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    }
    DWORD startError = GetLastError();
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    CloseHandle(in);
    if (!started) {
        CloseHandle(outRead);
        if (errRead) CloseHandle(errRead);
        ADD_FAILURE() << "cannot start " << commandLine << ": " << startError;
        return result;
    }
    // The child's end, not the pipes' end, ends the reading: under Wine the
    // desktop process that the Recycle Bin's window calls start holds the
    // write ends for as long as any program of the session runs.
    const ULONGLONG deadline = GetTickCount64() + kRunTimeoutMs;
    bool firstOutput = false;
    for (;;) {
        bool ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        bool read = ReadWaiting(outRead, result.out, options.closeOutputAfter);
        if (!firstOutput && !result.out.empty() && options.onFirstOutput) {
            firstOutput = true;
            options.onFirstOutput();
        }
        read = ReadWaiting(errRead, result.err, static_cast<std::size_t>(-1)) || read;
        if (ended && !read) break;
        if (GetTickCount64() > deadline) {
            ADD_FAILURE() << commandLine << " did not end within " << kRunTimeoutMs / 1000 << " s";
            TerminateProcess(process.hProcess, 255);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
        if (!read) WaitForSingleObject(process.hProcess, 5);
    }
    if (outRead) CloseHandle(outRead);
    if (errRead) CloseHandle(errRead);
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}

// Returns the lines without their ends. A malformed line is reported as a failure but mostly still
// returned, so the caller's comparison can show it.
std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        // The first test covers an empty line, where text[end - 1] would belong to the line before
        // or lie outside the text.
        if (end == start || text[end - 1] != '\r') {
            ADD_FAILURE() << "a line ends in a bare line feed: " << text.substr(start, end - start);
            lines.push_back(text.substr(start, end - start));
            continue;
        }
        std::string line = text.substr(start, end - 1 - start);
        EXPECT_EQ(line.find('\r'), std::string::npos) << "a stray carriage return in: " << line;
        lines.push_back(line);
    }
    EXPECT_EQ(text.substr(start), "") << "text after the last line end";
    return lines;
}

// Switches off both build folder names and gives each of the six file categories its own --skip.
std::vector<std::string> NothingToDelete()
{
    return {"--no-debug", "--no-release", "--skip", "compiling", "--skip",       "debugging", "--skip",
            "linking",    "--skip",       "output", "--skip",    "intermediate", "--skip",    "other"};
}
