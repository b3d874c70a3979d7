// git on POSIX systems: posix_spawn of the git named or found, with an
// argument vector, in a process group of its own; its output read through
// pipes to their end, or until the time limit or a stop.
#include "git_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "program_path.h"
#include "stop_signals.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

bool IsDropped(const char* entry)
{
    for (const char* name : GitCommand::kDroppedVariables) {
        const std::size_t length = std::strlen(name);
        if (std::strncmp(entry, name, length) == 0 && entry[length] == '=') return true;
    }
    return false;
}

// Builds git's whole environment: a copy of this process's without the dropped names, then the
// settings git needs. The names set below are in the dropped list too, so an inherited value
// cannot stand beside the new one as a duplicate. This process's own environment is left alone.
std::vector<std::string> GitEnvironment(const CString& ceiling)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (!IsDropped(*entry)) variables.emplace_back(*entry);
    variables.push_back(std::string("GIT_CEILING_DIRECTORIES=") + ceiling.str());
    // The work tree found may lie on another file system than the folder.
    variables.emplace_back("GIT_DISCOVERY_ACROSS_FILESYSTEM=1");
    variables.emplace_back("GIT_TERMINAL_PROMPT=0");
    variables.emplace_back("GIT_PAGER=cat");
    // Keeps git from taking locks it can do without, such as the one for refreshing the index
    // during a status.
    variables.emplace_back("GIT_OPTIONAL_LOCKS=0");
    return variables;
}

// Makes the null-terminated array that posix_spawnp expects. The pointers lead into the strings
// themselves, so the vector passed in must outlive the result and stay unchanged while it is in
// use.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Owns both ends of a pipe and closes what is still open when it goes. A closed or never opened
// end is -1, so closing twice does nothing, and the ends can be closed early in any order.
class Pipe {
public:
    // Close-on-exec keeps these descriptors out of git; the copies that Spawn puts on 1 and 2 do
    // not carry the flag and stay open there.
    Pipe() { m_ok = ::pipe2(m_ends, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return m_ok; }
    int Read() const { return m_ends[0]; }
    int Write() const { return m_ends[1]; }
    void CloseRead() { Close(m_ends[0]); }
    void CloseWrite() { Close(m_ends[1]); }

private:
    static void Close(int& fd)
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int m_ends[2] = {-1, -1};
    bool m_ok = false;
};

using Clock = std::chrono::steady_clock;

// How a wait for git ended.
enum class Waited { Done, Failed, TimedOut, Stopped };

// How long the next wait may last: up to the deadline, in slices short
// enough that a stop caught on another thread is seen at once.
int SliceMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, std::min<long long>(left, 50)));
}

Waited Interrupted(Clock::time_point deadline)
{
    if (StopSignals::Caught()) return Waited::Stopped;
    if (Clock::now() >= deadline) return Waited::TimedOut;
    return Waited::Done;
}

// Reads both pipes to their end; Failed (errno set) when a read fails.
Waited ReadBoth(int out, int err, Clock::time_point deadline, std::string& output, std::string& complaint)
{
    const std::size_t kMostComplaint = 65536;
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const Waited ended = Interrupted(deadline);
        if (ended != Waited::Done) return ended;
        const int ready = ::poll(fds, 2, SliceMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Waited::Failed;
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return Waited::Failed;
            if (got == 0) {
                fds[i].fd = -1;
                --open;
            } else if (i == 0) {
                output.append(buffer, static_cast<std::size_t>(got));
            } else if (complaint.size() < kMostComplaint) {
                complaint.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    return Waited::Done;
}

// Waits for git's end; git may close its output and still not end.
Waited WaitEnd(pid_t pid, Clock::time_point deadline, int& status)
{
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return Waited::Done;
        if (ended < 0 && errno != EINTR) return Waited::Failed;
        const Waited interrupted = Interrupted(deadline);
        if (interrupted != Waited::Done) return interrupted;
        ::usleep(static_cast<useconds_t>(std::max(1, std::min(SliceMs(deadline), 5))) * 1000);
    }
}

// git and whatever it started, ended for good. A process held in the
// kernel (a file system that hangs) ends only when the kernel lets it: it
// is waited for a few seconds at most, so that the run still stops.
void EndGroup(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    for (int waited = 0; waited < 500; ++waited) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) return;
        ::usleep(10000);
    }
}

std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Puts a failed end into words: the signal first, because an exit status means nothing for a
// killed process, then git's own first line, and the bare number when git said nothing.
std::string HowItEnded(int status, const std::string& complaint)
{
    if (WIFSIGNALED(status)) return std::string("git was ended by signal ") + std::to_string(WTERMSIG(status));
    std::string said = FirstLine(complaint);
    if (!said.empty()) return said;
    return "git ended with exit status " + std::to_string(WEXITSTATUS(status));
}

// Spawns git, in a process group of its own, with its standard input
// empty and its output into the pipes.
int Spawn(const std::string& program, std::vector<char*>& argv, std::vector<char*>& envp, const Pipe& out,
          const Pipe& err, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.Write(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.Write(), 2);
    // This program ignores SIGPIPE; git gets the usual signals.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own group: a stop ends git and all it started, and a signal from
    // the terminal reaches this program alone, which then ends them.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

// The git to run: the one named, or the one found, looked up once; empty,
// with the reason, when there is none. A name alone is looked up as git
// is, never taken for a file of the current folder.
std::string Program(std::string& reason)
{
    std::string named = GitCommand::Settings().program.str();
    if (named.find('/') != std::string::npos) return named;
    if (!named.empty()) {
        std::string program = FindInPath(named);
        if (program.empty()) reason = "git could not be started: " + named + " is in no absolute folder of PATH";
        return program;
    }
    static const std::string found = FindInPath("git");
    if (found.empty()) reason = GitCommand::NotFoundReason();
    return found;
}

}  // namespace

std::string GitCommand::NotFoundReason()
{
    return "no git was found in the absolute folders of PATH; --git PATH names one";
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
    const std::string program = Program(answer.reason);
    if (program.empty()) return answer;
    std::vector<std::string> words = {"git", "--no-pager", "-C", folder.str()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> variables = GitEnvironment(ceiling);
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(variables);
    Pipe out, err;
    if (!out.ok() || !err.ok()) {
        answer.reason = std::string("git could not be started: ") + std::strerror(errno);
        return answer;
    }
    pid_t pid = -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(Settings().timeoutSeconds);
    int error = Spawn(program, argv, envp, out, err, pid);
    out.CloseWrite();
    err.CloseWrite();
    if (error != 0) {
        answer.reason = std::string("git could not be started: ") + std::strerror(error);
        return answer;
    }
    std::string complaint;
    Waited waited = ReadBoth(out.Read(), err.Read(), deadline, answer.output, complaint);
    const int readError = errno;
    int status = 0;
    if (waited == Waited::Done) waited = WaitEnd(pid, deadline, status);
    if (waited == Waited::TimedOut || waited == Waited::Stopped) {
        EndGroup(pid);
        answer.reason = waited == Waited::TimedOut ? TimedOutReason() : "the run was stopped";
        if (waited == Waited::TimedOut) GiveUp(folder);
    } else if (waited == Waited::Failed) {
        EndGroup(pid);
        answer.reason = std::string("git's output could not be read: ") + std::strerror(readError);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        answer.reason = HowItEnded(status, complaint);
    } else {
        answer.ok = true;
    }
    if (!answer.ok) answer.output.clear();
    return answer;
}

bool GitCommand::HoldsGitEntry(const CString& folder)
{
    // Paths longer than the system takes cannot be asked about, nor can git
    // work there; the walk reaches such folders through descriptors only.
    if (folder.GetLength() + 6 > PATH_MAX) return false;
    struct stat entry;
    // lstat does not follow links, so a .git that is a symbolic link counts even when its target
    // is gone.
    return ::lstat((folder.str() + "/.git").c_str(), &entry) == 0;
}

CString GitCommand::EnclosingWorkTree(const CString& folder)
{
    // With links and ".." resolved, cutting off the last name really leads to the folder above.
    char* real = ::realpath(folder, nullptr);
    if (real == nullptr) return CString();
    std::string path = real;
    std::free(real);
    for (;;) {
        if (HoldsGitEntry(path.c_str())) return path.c_str();
        if (path == "/") return CString();
        const std::size_t slash = path.rfind('/');
        // "/home/a" becomes "/home", then "/", where the leading slash is kept; the root is itself
        // tested for .git before the loop gives up.
        path.erase(slash == 0 ? 1 : slash);
    }
}

// For a link this is the folder that holds its target, not the link. The root is its own parent,
// and a folder that cannot be resolved gives an empty string.
CString GitCommand::RealParent(const CString& folder)
{
    char* real = ::realpath(folder, nullptr);
    if (real == nullptr) return CString();
    std::string path = real;
    std::free(real);
    std::size_t slash = path.rfind('/');
    return path.substr(0, slash == 0 ? 1 : slash).c_str();
}

bool GitCommand::PathFromGit(const std::string& gitPath, std::string& path)
{
    path = gitPath;  // names are bytes, and git writes them as they are
    return true;
}
