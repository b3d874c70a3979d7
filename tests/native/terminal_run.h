// tarnwick on a real pseudo-terminal, for the tests of its questions.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarnwick_process.h"

// tarnwick with its standard input and error on a pseudo-terminal (its
// controlling terminal), and its standard output on the terminal too or,
// with `heldOutput`, into a pipe that nobody reads until Finish.
class TerminalRun {
public:
    TerminalRun(std::vector<std::string> args, const std::vector<std::string>& env, bool heldOutput = false)
    {
        int out[2] = {-1, -1};
        if (heldOutput && ::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> argv = {"env"};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.push_back(TarnwickPath());
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& arg : argv) raw.push_back(arg.data());
        raw.push_back(nullptr);
        m_pid = ::forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            if (heldOutput) ::dup2(out[1], 1);
            ::execvp(raw[0], raw.data());
            ::_exit(127);
        }
        if (heldOutput) {
            ::close(out[1]);
            m_out = out[0];
        }
    }
    ~TerminalRun()
    {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_master, m_out})
            if (fd >= 0) ::close(fd);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads the terminal until it has shown `text` (false after 30 s).
    bool WaitFor(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_shown.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || !Read(100)) return false;
        }
        return true;
    }
    void Type(const std::string& keys) { EXPECT_EQ(::write(m_master, keys.data(), keys.size()), ssize_t(keys.size())); }
    void Signal(int number) { ::kill(m_pid, number); }

    // Reads everything to the end and waits for the exit status.
    int Finish()
    {
        if (m_out >= 0) {
            char buffer[65536];
            for (ssize_t n; (n = ::read(m_out, buffer, sizeof buffer)) > 0;) {
                m_output.append(buffer, static_cast<std::size_t>(n));
                Read(0);
            }
        }
        while (Read(5000)) {}
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }
    const std::string& Shown() const { return m_shown; }
    const std::string& Output() const { return m_output; }

private:
    // False at the end of the terminal's output (every end of it closed).
    bool Read(int timeoutMs)
    {
        struct pollfd fd = {m_master, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0) return timeoutMs == 0 || (fd.revents == 0 && timeoutMs < 5000);
        char buffer[4096];
        ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_shown.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_master = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_shown;
    std::string m_output;
};
