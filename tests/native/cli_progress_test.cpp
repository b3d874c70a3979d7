// The progress line: on a terminal's standard error once a run has taken
// half a second, cleared at the end; never on anything else, never with
// --json. The run is held up for real by a reader of standard output that
// reads nothing until the test says so.
#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_tree.h"
#include "tarnwick_process.h"

namespace {

// tarnwick with its standard output into a pipe that nobody reads yet and
// its standard error on a pseudo-terminal or into a memory file.
class HeldRun {
public:
    HeldRun(const std::vector<std::string>& args, bool terminal)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        m_out = out[0];
        int err = -1;
        if (terminal) {
            m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
            err = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        } else {
            err = m_memory = ::memfd_create("stderr", MFD_CLOEXEC);
        }
        if (err < 0) return;
        std::vector<std::string> argv = {TarnwickPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& arg : argv) raw.push_back(arg.data());
        raw.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(err, 2);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        ::close(out[1]);
        if (terminal) ::close(err);
    }

    ~HeldRun()
    {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_out, m_master, m_memory})
            if (fd >= 0) ::close(fd);
    }

    bool Started() const { return m_pid > 0; }

    // Waits until standard output's pipe is full, so the run is held there.
    bool WaitUntilHeld()
    {
        return WaitFor([&] {
            int queued = 0;
            return ::ioctl(m_out, FIONREAD, &queued) == 0 && queued >= 60000;
        });
    }

    // Waits until the terminal has shown `text`.
    bool WaitForTerminal(const std::string& text)
    {
        return WaitFor([&] {
            ReadTerminal(0);
            return m_terminal.find(text) != std::string::npos;
        });
    }

    int Threads() const
    {
        int count = 0;
        if (DIR* dir = ::opendir(("/proc/" + std::to_string(m_pid) + "/task").c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.') ++count;
            ::closedir(dir);
        }
        return count;
    }

    // Reads standard output to its end, keeping the terminal drained, and
    // waits for the exit.
    void Finish()
    {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0) break;
            m_stdout.append(buffer, static_cast<std::size_t>(n));
            ReadTerminal(0);
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ReadTerminal(100);
        if (m_memory >= 0) {
            ::lseek(m_memory, 0, SEEK_SET);
            for (ssize_t n; (n = ::read(m_memory, buffer, sizeof buffer)) > 0;)
                m_terminal.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int Status() const { return m_status; }
    const std::string& Stdout() const { return m_stdout; }
    const std::string& Stderr() const { return m_terminal; }

private:
    template <typename Condition>
    bool WaitFor(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ::poll(nullptr, 0, 10);
        }
        return true;
    }

    void ReadTerminal(int timeoutMs)
    {
        if (m_master < 0) return;
        char buffer[4096];
        pollfd wanted{m_master, POLLIN, 0};
        while (::poll(&wanted, 1, timeoutMs) > 0 && (wanted.revents & POLLIN)) {
            ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) break;
            m_terminal.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_master = -1;
    int m_memory = -1;
    int m_status = -1;
    std::string m_stdout;
    std::string m_terminal;
};

// Enough lines to fill a pipe several times over.
void MakeManyFiles(const TempTree& tree)
{
    for (int i = 0; i < 3000; ++i) tree.file("Debug/" + std::string(60, 'f') + std::to_string(i) + ".obj", "1234");
}

}  // namespace

TEST(ProgressTest, ATerminalShowsTheLineAfterHalfASecondAndHasItClearedAtTheEnd)
{
    TempTree tree;
    MakeManyFiles(tree);
    struct Case {
        std::vector<std::string> flags;
        const char* shows;  // how the line ends
        const char* after;  // what follows its clearing
    };
    // Bytes only where sizes are read anyway: a plain run makes no call per file for them.
    // On one job: on a file system in memory a dry run on several lists ahead on threads of its own.
    const Case cases[] = {{{"--dry-run", "--jobs", "1"}, " files to delete\033[K", ""},
                          {{"--dry-run", "--summary", "--jobs", "1"}, " to free\033[K", "Would delete (dry run"}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.flags;
        args.push_back(tree.root());
        HeldRun run(args, true);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitUntilHeld());
        EXPECT_EQ(run.Threads(), 2) << "the line is drawn by a thread of its own";
        ASSERT_TRUE(run.WaitForTerminal(c.shows)) << run.Stderr();
        run.Finish();
        EXPECT_EQ(run.Status(), 0);
        EXPECT_EQ(SplitLines(run.Stdout()).size(), 3001u);
        EXPECT_EQ(run.Stdout().find('\033'), std::string::npos);
        const std::string& shown = run.Stderr();
        EXPECT_EQ(shown.rfind("\r", 0), 0u) << shown;
        EXPECT_NE(shown.find(" folders scanned, "), std::string::npos) << shown;
        // Each drawing starts afresh and erases what a longer one left; the
        // line is cleared before anything else is written.
        const std::string clear = "\r\033[K";
        std::size_t cleared = shown.rfind(clear);
        ASSERT_NE(cleared, std::string::npos) << shown;
        std::string rest = shown.substr(cleared + clear.size());
        EXPECT_EQ(rest.rfind(c.after, 0), 0u) << rest;
        EXPECT_EQ(shown.substr(0, cleared).find('\n'), std::string::npos) << shown;
    }
}

TEST(ProgressTest, NeverWhenStandardErrorIsNoTerminalNorWithJson)
{
    TempTree tree;
    MakeManyFiles(tree);
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        bool terminal;
    };
    const Case cases[] = {{"a file", {"--dry-run", "--jobs", "1"}, false},
                          {"--json", {"--dry-run", "--json", "--jobs", "1"}, true}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.flags;
        args.push_back(tree.root());
        HeldRun run(args, c.terminal);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitUntilHeld()) << c.name;
        EXPECT_EQ(run.Threads(), 1) << c.name << ": no progress thread";
        run.Finish();
        EXPECT_EQ(run.Status(), 0) << c.name;
        EXPECT_EQ(run.Stderr(), "") << c.name;
    }
}
