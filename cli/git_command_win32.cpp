// git on Windows: the git.exe named, or found on PATH (absolute folders
// only, never the current one), where Git for Windows installs itself, or
// in a Visual Studio installation; started with CreateProcess and a
// command line quoted as its run time splits one, in a job of its own that
// a stop or the time limit ends whole.
#include "git_command.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "code_page.h"
#include "full_path.h"
#include "platform.h"
#include "stop_signals.h"
#include "system_message.h"

namespace {

bool IsFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(LongPathForm(WidePath(path.c_str())).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// True for a drive letter, colon and slash, or for a leading double backslash (a network path).
// "C:tools" and "\tools" are refused because they depend on the current folder or drive, and so is
// an empty string, which is how FindGit passes over empty entries and unset variables.
bool IsAbsolute(const std::string& folder)
{
    return (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) ||
           folder.rfind("\\\\", 0) == 0;
}

// An environment variable as the run holds paths, of any length (a PATH
// runs past a thousand characters); empty when it is not set.
std::string Variable(const char* name)
{
    std::string value;
    return EnvironmentVariable(name, value) ? value : std::string();
}

void SetVariable(const char* name, const char* value)
{
    SetEnvironmentVariableW(WidePath(name).c_str(), value == nullptr ? nullptr : WidePath(value).c_str());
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
        // The n backslashes before a quote become 2n + 1: each is doubled, and one more escapes
        // the quote. One backslash and a quote thus go out as three backslashes and a quote, while
        // a\b passes unchanged.
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// Reads until ReadFile fails or gives nothing, which for a pipe happens once the last write end is
// closed. A read error ends the text in the same way and is not reported.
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

// Holds the handles of one git run and closes those still open on every way out of Run. Both null
// and INVALID_HANDLE_VALUE stand for "not open", since the pipe ends start as the one and
// CreateFileA fails with the other.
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
    // Creates everything inheritable, so that git can receive its three standard handles, then
    // takes that back for the two read ends, which stay with this process. After a failure halfway
    // the destructor closes what was opened.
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
        // Cleared so that the destructor does not close the same handles a second time.
        outWrite = errWrite = nullptr;
    }
};

// A job that ends every process in it when it is ended, or closed.
HANDLE KillingJob()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// How a child program ended.
struct ChildEnd {
    std::string startFailure;  // why it could not be started; empty when it was
    bool timedOut = false;
    bool stopped = false;
    DWORD code = 1;
    std::string output;
    std::string complaint;
};

// The process, its job and the threads that read its output.
class Child {
public:
    Child() = default;
    ~Child()
    {
        for (HANDLE handle : {m_process.hProcess, m_process.hThread, m_job})
            if (handle != nullptr) CloseHandle(handle);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Started suspended, so that it is in the job before it can start another.
    bool Start(const std::string& program, std::string& command, ChildPipes& pipes)
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = pipes.input;
        startup.hStdOutput = pipes.outWrite;
        startup.hStdError = pipes.errWrite;
        std::wstring wideCommand = WidePath(command.c_str());
        wideCommand.push_back(L'\0');
        if (!CreateProcessW(WidePath(program.c_str()).c_str(), &wideCommand[0], nullptr, nullptr, TRUE,
                            CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &m_process))
            return false;
        m_job = KillingJob();
        if (m_job != nullptr && !AssignProcessToJobObject(m_job, m_process.hProcess)) {
            CloseHandle(m_job);
            m_job = nullptr;  // a job the system does not allow: the process alone is ended
        }
        ResumeThread(m_process.hThread);
        return true;
    }
    HANDLE Process() const { return m_process.hProcess; }
    void End() const
    {
        if (m_job == nullptr || !TerminateJobObject(m_job, 1)) TerminateProcess(m_process.hProcess, 1);
        // A process held in the system ends when the system lets it: a few
        // seconds at most, so that the run still stops.
        WaitForSingleObject(m_process.hProcess, 5000);
    }

private:
    PROCESS_INFORMATION m_process = {};
    HANDLE m_job = nullptr;
};

// Runs `program` to its end, its output read whole, or until a stop or
// `seconds` have passed, when it is ended with all it started.
ChildEnd RunChild(const std::string& program, std::string command, unsigned seconds)
{
    ChildEnd end;
    ChildPipes pipes;
    Child child;
    if (!pipes.Open() || !child.Start(program, command, pipes)) {
        end.startFailure = SystemMessage(GetLastError()).str();
        return end;
    }
    pipes.CloseChildEnds();
    std::atomic<int> readersDone{0};
    std::thread errors([&] {
        end.complaint = ReadAll(pipes.errRead);
        ++readersDone;
    });
    std::thread output([&] {
        end.output = ReadAll(pipes.outRead);
        ++readersDone;
    });
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    bool ended = false;
    while (!ended || readersDone.load() < 2) {
        end.stopped = StopSignals::Caught();
        end.timedOut = !end.stopped && GetTickCount64() >= deadline;
        if (end.stopped || end.timedOut) break;
        // In slices short enough that a stop is seen at once.
        ended = ended || WaitForSingleObject(child.Process(), 50) == WAIT_OBJECT_0;
        if (ended && readersDone.load() < 2) Sleep(5);
    }
    if (end.stopped || end.timedOut) {
        child.End();
        // What it started outside the job may still hold the pipes.
        CancelIoEx(pipes.outRead, nullptr);
        CancelIoEx(pipes.errRead, nullptr);
    }
    errors.join();
    output.join();
    GetExitCodeProcess(child.Process(), &end.code);
    return end;
}

// git inherits this program's environment, set here for it.
void PrepareEnvironment(const CString& ceiling)
{
    for (const char* name : GitCommand::kDroppedVariables) SetVariable(name, nullptr);
    SetVariable("GIT_CEILING_DIRECTORIES", ceiling);
    SetVariable("GIT_DISCOVERY_ACROSS_FILESYSTEM", "1");
    SetVariable("GIT_TERMINAL_PROMPT", "0");
    SetVariable("GIT_PAGER", "cat");
    SetVariable("GIT_OPTIONAL_LOCKS", "0");
}

// One name from UTF-8 into the program's path code page, exactly or not at all.
bool PathName(const std::string& utf8, std::string& path)
{
    std::wstring text;
    return !utf8.empty() && WideFromBytes(utf8.data(), utf8.size(), CP_UTF8, text) &&
           BytesFromWide(text.data(), text.size(), PathCodePage(), path);
}

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// `name` in the first absolute folder of PATH that holds it.
std::string FromPath(const std::string& name)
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
        if (IsFile(WithSeparator(folder) + name)) return WithSeparator(folder) + name;
    }
    return std::string();
}

std::string FromGitForWindows()
{
    for (const char* base : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        std::string folder = Variable(base);
        if (!IsAbsolute(folder)) continue;
        if (std::string(base) == "LOCALAPPDATA") folder += "\\Programs";
        for (const char* inside : {"\\Git\\cmd\\git.exe", "\\Git\\bin\\git.exe"})
            if (IsFile(folder + inside)) return folder + inside;
    }
    return std::string();
}

// The folders of Program Files: the 64-bit one first (a 32-bit program's
// %ProgramFiles% is the x86 one), each once.
std::vector<std::string> ProgramFolders()
{
    std::vector<std::string> folders;
    for (const char* base : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const std::string folder = Variable(base);
        if (IsAbsolute(folder) && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

// The installations vswhere.exe lists; false when there is no vswhere or
// it gave no answer.
bool ListedByVswhere(std::vector<std::string>& installations)
{
    std::string base = Variable("ProgramFiles(x86)");
    if (!IsAbsolute(base)) base = Variable("ProgramFiles");
    if (!IsAbsolute(base)) return false;
    const std::string vswhere = WithSeparator(base) + "Microsoft Visual Studio\\Installer\\vswhere.exe";
    if (!IsFile(vswhere)) return false;
    const ChildEnd end = RunChild(vswhere, Quoted(vswhere) + " -products * -property installationPath -utf8",
                                  GitCommand::Settings().timeoutSeconds);
    if (!end.startFailure.empty() || end.stopped || end.timedOut || end.code != 0) return false;
    for (std::size_t start = 0; start < end.output.size();) {
        std::size_t cut = end.output.find('\n', start);
        if (cut == std::string::npos) cut = end.output.size();
        std::string line = end.output.substr(start, cut - start);
        start = cut + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string folder;
        if (PathName(line, folder) && IsAbsolute(folder)) installations.push_back(folder);
    }
    return true;
}

// The names of the folders in `folder`, sorted.
std::vector<std::string> Subfolders(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath((WithSeparator(folder) + "*").c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name;
        if (!BytesFromWide(found.cFileName, wcslen(found.cFileName), PathCodePage(), name)) continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Where Visual Studio installs itself, without vswhere:
// Microsoft Visual Studio\<year>\<edition>, the newest year first.
std::vector<std::string> UsualInstallations()
{
    std::vector<std::string> installations;
    for (const std::string& programs : ProgramFolders()) {
        const std::string studio = WithSeparator(programs) + "Microsoft Visual Studio";
        std::vector<std::string> years = Subfolders(studio);
        std::reverse(years.begin(), years.end());
        for (const std::string& year : years) {
            if (year.find_first_not_of("0123456789") != std::string::npos) continue;
            for (const std::string& edition : Subfolders(studio + "\\" + year))
                installations.push_back(studio + "\\" + year + "\\" + edition);
        }
    }
    return installations;
}

// The git that Visual Studio brings, under its installation.
std::string FromVisualStudio()
{
    std::vector<std::string> installations;
    if (!ListedByVswhere(installations)) installations = UsualInstallations();
    for (const std::string& installation : installations) {
        const std::string git = WithSeparator(installation) +
                                "Common7\\IDE\\CommonExtensions\\Microsoft\\TeamFoundation\\Team Explorer\\Git\\cmd\\"
                                "git.exe";
        if (IsFile(git)) return git;
    }
    return std::string();
}

// The git.exe to run: the one named, else the first found, looked up
// once; empty, with the reason, when there is none. A name alone is
// looked up on PATH, never taken for a file of the current folder (where
// CreateProcess would look for it).
std::string Program(std::string& reason)
{
    std::string named = GitCommand::Settings().program.str();
    if (named.find_first_of("\\/:") != std::string::npos) return named;
    if (!named.empty()) {
        if (named.find('.') == std::string::npos) named += ".exe";
        std::string program = FromPath(named);
        if (program.empty()) reason = "git could not be started: " + named + " is in no absolute folder of PATH";
        return program;
    }
    static const std::string found = [] {
        std::string git = FromPath("git.exe");
        if (git.empty()) git = FromGitForWindows();
        if (git.empty()) git = FromVisualStudio();
        return git;
    }();
    if (found.empty()) reason = GitCommand::NotFoundReason();
    return found;
}

}  // namespace

std::string GitCommand::NotFoundReason()
{
    return "no git.exe was found on PATH, where Git for Windows installs it, or in a Visual Studio installation; "
           "--git PATH names one";
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder and its ceiling, named at the one call
GitAnswer GitCommand::Run(const CString& folder, const CString& ceiling, const std::vector<std::string>& args)
{
    GitAnswer answer;
    if (StopSignals::Caught()) {
        answer.reason = "the run was stopped";
        return answer;
    }
    if (GaveUpOn(folder)) {
        answer.reason = TimedOutReason();
        return answer;
    }
    const std::string git = Program(answer.reason);
    if (git.empty()) return answer;
    std::string command = Quoted(git) + " --no-pager -C " + Quoted(folder.str());
    for (const std::string& arg : args) command += " " + Quoted(arg);
    PrepareEnvironment(ceiling);
    ChildEnd end = RunChild(git, command, Settings().timeoutSeconds);
    if (!end.startFailure.empty()) {
        answer.reason = "git could not be started: " + end.startFailure;
    } else if (end.stopped) {
        answer.reason = "the run was stopped";
    } else if (end.timedOut) {
        answer.reason = TimedOutReason();
        GiveUp(folder);
    } else if (end.code == 0) {
        answer.ok = true;
        answer.output = std::move(end.output);
    } else {
        answer.reason = FirstLine(end.complaint);
        if (answer.reason.empty()) answer.reason = "git ended with exit status " + std::to_string(end.code);
    }
    return answer;
}

bool GitCommand::HoldsGitEntry(const CString& folder)
{
    const std::string separator = folder.Right(1) == "\\" ? "" : "\\";
    const std::wstring path = LongPathForm(WidePath((folder.str() + separator + ".git").c_str()));
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

std::string FullPath(const std::string& path)
{
    std::string result = FullPathName(path.c_str()).str();
    if (result.empty()) return result;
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
        // "C:\src" has its backslash at 2 and becomes "C:\", with the backslash kept; "C:\a\b"
        // becomes "C:\a".
        path.erase(cut == 2 ? cut + 1 : cut);
    }
    return CString();
}

CString GitCommand::RealParent(const CString& folder) { return FullPath(folder.str() + "\\..").c_str(); }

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
        if (!PathName(folder.substr(start, end - start), name)) return false;
        path += (path.empty() ? "" : "\\") + name;
        start = end + 1;
    }
    if (isFolder) path += '\\';
    return true;
}
