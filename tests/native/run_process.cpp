/*
 * Forks, runs a program with its output sent to memory files, waits for it and reads both files
 * back. The folder, stack limit and descriptors are changed in the child between fork and exec, so
 * the test process keeps its own. The child exits with 126 when that setup fails and with 127 when
 * the program can't be started.
 */
#include "run_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAll(int fd)
{
    // The child wrote through a duplicate that shares this descriptor's offset, so without the
    // rewind reading would start at the end.
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    ProcessResult result;
    // Memory files rather than pipes: the child never blocks on a full pipe.
    int out = ::memfd_create("stdout", MFD_CLOEXEC);
    int err = ::memfd_create("stderr", MFD_CLOEXEC);
    if (out < 0 || err < 0) {
        ADD_FAILURE() << "memfd_create failed";
        return result;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        if (options.stackLimit != 0) {
            struct rlimit stack;
            ::getrlimit(RLIMIT_STACK, &stack);
            stack.rlim_cur = options.stackLimit;
            if (::setrlimit(RLIMIT_STACK, &stack) != 0) ::_exit(126);
        }
        int target = out;
        if (!options.stdoutPath.empty()) target = ::open(options.stdoutPath.c_str(), O_WRONLY);
        // The copies made by dup2 lack the close-on-exec flag, so they outlive the exec while the
        // originals close.
        if (target < 0 || ::dup2(target, 1) < 0 || ::dup2(options.mergeErr ? target : err, 2) < 0) ::_exit(126);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
    } else {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // A program ended by signal 11 gives 139.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = ReadAll(out);
        result.err = ReadAll(err);
    }
    ::close(out);
    ::close(err);
    return result;
}
