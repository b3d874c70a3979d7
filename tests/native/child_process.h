// A program started in the background, for tests that act on it while it
// runs: signal it, read its standard output as it comes, end it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ChildOptions {
    std::string cwd;           // empty: the test's own
    int stdoutFd = -1;         // the child's standard output (-1: /dev/null)
    int stderrFd = -1;         // the child's standard error (-1: /dev/null)
    std::vector<int> ignored;  // signals the child starts with ignored (as under nohup)
};

class ChildProcess {
public:
    // argv[0] is looked up in PATH when it holds no '/'.
    ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
    // Ends a child still running (SIGKILL) and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    void Signal(int signal) const;
    // Waits for the end: the exit code, or 128 + the signal that ended it.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Reads `fd` to its end (or its first `limit` bytes).
std::string ReadToEnd(int fd, std::size_t limit = static_cast<std::size_t>(-1));
