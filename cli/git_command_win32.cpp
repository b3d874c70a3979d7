// git on Windows: git.exe found on PATH (absolute folders only, never the
// current one) or where Git for Windows installs itself, started with
// CreateProcess and a command line quoted as its run time splits one.
#include "git_command.h"

#include <windows.h>

#include <cstdlib>
#include <thread>

#include "system_message.h"

namespace {

bool IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsAbsolute(const std::string& folder)
{
    return (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) ||
           folder.rfind("\\\\", 0) == 0;
}

std::string Variable(const char* name)
{
    char value[MAX_PATH * 4];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// The git.exe to run; empty when there is none.
std::string FindGit()
{
    const std::string path = Variable("PATH");
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        // A relative entry would find a git.exe planted in the tree being cleaned.
        if (!IsAbsolute(folder)) continue;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        if (IsFile(folder + "git.exe")) return folder + "git.exe";
    }
    for (const char* base : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        std::string folder = Variable(base);
        if (!IsAbsolute(folder)) continue;
        if (std::string(base) == "LOCALAPPDATA") folder += "\\Programs";
        for (const char* inside : {"\\Git\\cmd\\git.exe", "\\Git\\bin\\git.exe"})
            if (IsFile(folder + inside)) return folder + inside;
    }
    return std::string();
}

// One argument as the C run time's parser takes it back: in quotes, with
// backslashes doubled only before a quote.
std::string Quoted(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// git inherits this program's environment, set here for it.
void PrepareEnvironment(const CString& ceiling)
{
    for (const char* name : GitCommand::kDroppedVariables) SetEnvironmentVariableA(name, nullptr);
    SetEnvironmentVariableA("GIT_CEILING_DIRECTORIES", ceiling);
    SetEnvironmentVariableA("GIT_DISCOVERY_ACROSS_FILESYSTEM", "1");
    SetEnvironmentVariableA("GIT_TERMINAL_PROMPT", "0");
    SetEnvironmentVariableA("GIT_PAGER", "cat");
    SetEnvironmentVariableA("GIT_OPTIONAL_LOCKS", "0");
}

std::string ReadAll(HANDLE pipe)
{
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

struct ChildPipes {
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr, input = INVALID_HANDLE_VALUE;
    ~ChildPipes()
    {
        for (HANDLE handle : {outRead, outWrite, errRead, errWrite, input})
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    ChildPipes() = default;
    ChildPipes(const ChildPipes&) = delete;
    ChildPipes& operator=(const ChildPipes&) = delete;
    bool Open()
    {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0))
            return false;
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
        input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);
        return input != INVALID_HANDLE_VALUE;
    }
    void CloseChildEnds()
    {
        CloseHandle(outWrite);
        CloseHandle(errWrite);
        outWrite = errWrite = nullptr;
    }
};

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder and its ceiling, named at the one call
GitAnswer GitCommand::Run(const CString& folder, const CString& ceiling, const std::vector<std::string>& args)
{
    GitAnswer answer;
    const std::string git = FindGit();
    if (git.empty()) {
        answer.reason = "git.exe was found neither on PATH nor where Git for Windows installs it";
        return answer;
    }
    std::string command = Quoted(git) + " --no-pager -C " + Quoted(folder.str());
    for (const std::string& arg : args) command += " " + Quoted(arg);
    PrepareEnvironment(ceiling);
    ChildPipes pipes;
    if (!pipes.Open()) {
        answer.reason = "git could not be started: " + SystemMessage(GetLastError()).str();
        return answer;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipes.input;
    startup.hStdOutput = pipes.outWrite;
    startup.hStdError = pipes.errWrite;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(git.c_str(), &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        answer.reason = "git could not be started: " + SystemMessage(GetLastError()).str();
        return answer;
    }
    pipes.CloseChildEnds();
    std::string complaint;
    std::thread errors([&] { complaint = ReadAll(pipes.errRead); });
    answer.output = ReadAll(pipes.outRead);
    errors.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (code == 0) {
        answer.ok = true;
    } else {
        answer.reason = FirstLine(complaint);
        if (answer.reason.empty()) answer.reason = "git ended with exit status " + std::to_string(code);
    }
    return answer;
}

bool GitCommand::HoldsGitEntry(const CString& folder)
{
    if (folder.GetLength() + 6 > MAX_PATH) return false;
    const std::string separator = folder.Right(1) == "\\" ? "" : "\\";
    return GetFileAttributesA((folder.str() + separator + ".git").c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH * 2];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return std::string();
    std::string result(full, length);
    while (result.size() > 3 && result.back() == '\\') result.pop_back();
    return result;
}

}  // namespace

CString GitCommand::EnclosingWorkTree(const CString& folder)
{
    std::string path = FullPath(folder.str());
    while (!path.empty()) {
        if (HoldsGitEntry(path.c_str())) return path.c_str();
        const std::size_t cut = path.rfind('\\');
        if (cut == std::string::npos || cut + 1 == path.size()) break;  // a root: "C:\\", "\\\\server\\share\\"
        path.erase(cut == 2 ? cut + 1 : cut);
    }
    return CString();
}

CString GitCommand::RealParent(const CString& folder) { return FullPath(folder.str() + "\\..").c_str(); }

namespace {

// One name from UTF-8 into the ANSI code page, exactly or not at all.
bool AnsiName(const std::string& utf8, std::string& ansi)
{
    if (utf8.empty()) return false;
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                   0);
    if (wide <= 0) return false;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &text[0], wide);
    BOOL lossy = FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return false;
    ansi.assign(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide, &ansi[0], bytes, nullptr, &lossy);
    return !lossy;
}

}  // namespace

bool GitCommand::PathFromGit(const std::string& gitPath, std::string& path)
{
    path.clear();
    std::string folder = gitPath;
    const bool isFolder = !folder.empty() && folder.back() == '/';
    if (isFolder) folder.pop_back();
    for (std::size_t start = 0; start < folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        std::string name;
        if (!AnsiName(folder.substr(start, end - start), name)) return false;
        path += (path.empty() ? "" : "\\") + name;
        start = end + 1;
    }
    if (isFolder) path += '\\';
    return true;
}
