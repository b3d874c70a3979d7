/*
 * Runs the built program through `env`, so each test's variables and privileges are set on the
 * command line and the test process's own environment stays untouched. The other helpers turn
 * output and directory trees into vectors of strings that tests can compare whole.
 */
#include "tarnwick_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

const char* TarnwickPath() { return TARNWICK_EXE; }

ProcessResult RunTarnwick(const TarnwickRun& run)
{
    std::vector<std::string> argv = {"env"};
    if (run.lookUpConfig)
        argv.insert(argv.end(), {"-u", "TARNWICK_CONFIG"});
    else
        argv.emplace_back("TARNWICK_CONFIG=");
    // These follow the empty TARNWICK_CONFIG because `env` applies assignments left to right, so a
    // run's own value wins.
    argv.insert(argv.end(), run.env.begin(), run.env.end());
    if (run.unprivileged) argv.insert(argv.end(), {SETPRIV, "--bounding-set", "-dac_override,-dac_read_search"});
    argv.push_back(TARNWICK_EXE);
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    return RunProcess(argv, run.process);
}

ProcessResult RunTarnwick(std::vector<std::string> args)
{
    TarnwickRun run;
    run.args = std::move(args);
    return RunTarnwick(run);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a",
    // "", "b".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Snapshot(const std::string& root)
{
    std::vector<std::string> entries;
    for (auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info;
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        std::ostringstream line;
        // The inode number exposes a file replaced by an identical one.
        line << entry.path().lexically_relative(root).string() << " mode=" << std::oct << info.st_mode << std::dec
             << " size=" << info.st_size << " mtime=" << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec
             << " ino=" << info.st_ino;
        if (S_ISLNK(info.st_mode)) line << " -> " << fs::read_symlink(entry.path()).string();
        entries.push_back(line.str());
    }
    // Directory iteration has no specified order, so two snapshots compare equal only once sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

void SetModified(const std::string& path, std::time_t when)
{
    struct timespec times[2] = {{when, 0}, {when, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) ADD_FAILURE() << "utimensat " << path;
}
