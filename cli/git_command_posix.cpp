// git on POSIX systems: posix_spawnp with an argument vector, its output
// read through pipes to their end.
#include "git_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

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
    variables.emplace_back("GIT_OPTIONAL_LOCKS=0");
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

class Pipe {
public:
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

// Reads both pipes to their end; false (errno set) when a read fails.
bool ReadBoth(int out, int err, std::string& output, std::string& complaint)
{
    const std::size_t kMostComplaint = 65536;
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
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
    return true;
}

std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string HowItEnded(int status, const std::string& complaint)
{
    if (WIFSIGNALED(status)) return std::string("git was ended by signal ") + std::to_string(WTERMSIG(status));
    std::string said = FirstLine(complaint);
    if (!said.empty()) return said;
    return "git ended with exit status " + std::to_string(WEXITSTATUS(status));
}

// Spawns git with its standard input empty and its output into the pipes.
int Spawn(std::vector<char*>& argv, std::vector<char*>& envp, const Pipe& out, const Pipe& err, pid_t& pid)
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
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    int error = posix_spawnp(&pid, "git", &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder and its ceiling, named at the one call
GitAnswer GitCommand::Run(const CString& folder, const CString& ceiling, const std::vector<std::string>& args)
{
    GitAnswer answer;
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
    int error = Spawn(argv, envp, out, err, pid);
    out.CloseWrite();
    err.CloseWrite();
    if (error != 0) {
        answer.reason = std::string("git could not be started: ") + std::strerror(error);
        return answer;
    }
    std::string complaint;
    bool read = ReadBoth(out.Read(), err.Read(), answer.output, complaint);
    const int readError = errno;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!read) {
        answer.reason = std::string("git's output could not be read: ") + std::strerror(readError);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        answer.reason = HowItEnded(status, complaint);
    } else {
        answer.ok = true;
    }
    return answer;
}

bool GitCommand::HoldsGitEntry(const CString& folder)
{
    // Paths longer than the system takes cannot be asked about, nor can git
    // work there; the walk reaches such folders through descriptors only.
    if (folder.GetLength() + 6 > PATH_MAX) return false;
    struct stat entry;
    return ::lstat((folder.str() + "/.git").c_str(), &entry) == 0;
}

CString GitCommand::EnclosingWorkTree(const CString& folder)
{
    char* real = ::realpath(folder, nullptr);
    if (real == nullptr) return CString();
    std::string path = real;
    std::free(real);
    for (;;) {
        if (HoldsGitEntry(path.c_str())) return path.c_str();
        if (path == "/") return CString();
        const std::size_t slash = path.rfind('/');
        path.erase(slash == 0 ? 1 : slash);
    }
}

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
