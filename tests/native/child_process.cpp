/*
 * Starts a program with fork and exec, lets a test signal it, and collects its exit status once.
 * The constructor builds the argument array and forks; the child sets directory, descriptors and
 * signals before exec. A negative m_status marks a child not yet waited for, and only then is a
 * signal sent.
 */
#include "child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(char* const* args, const ChildOptions& options, const std::vector<int>& ignored)
{
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    int null = ::open("/dev/null", O_RDWR);
    int out = options.stdoutFd >= 0 ? options.stdoutFd : null;
    int err = options.stderrFd >= 0 ? options.stderrFd : null;
    // A descriptor newly made by dup2 lacks close-on-exec, so it survives execvp even when the
    // test's own is marked for closing.
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    // Whatever the test runner blocked or ignored, the child starts with
    // the stop signals as a shell gives them, but for those it asks ignored.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    // Comes after the defaults, so a stop signal listed here ends up ignored; exec keeps it so.
    for (int signal : ignored) ::signal(signal, SIG_IGN);
    ::execvp(args[0], args);
    ::_exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options)
{
    // Filled before the fork, since allocating in the child is not async-signal-safe.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) StartChild(args.data(), options, options.ignored);
    if (m_pid < 0) ADD_FAILURE() << "fork failed";
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && m_status < 0) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
}

void ChildProcess::Signal(int signal) const
{
    if (m_pid > 0 && m_status < 0) ::kill(m_pid, signal);
}

int ChildProcess::Wait()
{
    if (m_pid <= 0 || m_status >= 0) return m_status;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    // Exit code 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
}

std::string ReadToEnd(int fd, std::size_t limit)
{
    std::string text;
    char buffer[65536];
    while (text.size() < limit) {
        // With a limit of 100000, a full first read of 65536 leaves 34464 to ask for.
        std::size_t want = std::min(sizeof buffer, limit - text.size());
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}
