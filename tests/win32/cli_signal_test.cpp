// Ctrl+C in the middle of a real run of tarnwick-cli.exe. Under Wine a
// Linux SIGINT to the program's process reaches it as the console's
// Ctrl+C event, on a thread of its own as on Windows: the run deletes
// nothing more, every file it deleted has its line on standard output
// and in the log file, and is counted in the summary, and every line
// whose file stayed is answered as not attempted.
// (GenerateConsoleCtrlEvent fails under Wine with error 12 when the
// programs have no console of Wine's own, as under the test runner.)
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"

namespace {

const int kFiles = 10000;

// On one thread, or on four, which hand out deletions in batches.
class CliSignalTest : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(CliSignalTest, CtrlCStopsTheRunAndEveryDeletionKeepsItsLine)
{
    const bool oneThread = std::string(GetParam()) == "1";
    ShellTree tree;
    tree.shell("mkdir big work outside && echo keep > outside/canary.obj && cd big && seq " + std::to_string(kFiles) +
               " | sed 's/.*/f&.obj/' | xargs touch");
    const std::string big = tree.path("big");
    CliOptions options;
    options.directory = tree.path("work");
    // The Linux process of the program: the one whose command line names
    // this tree's folder (the shell that looks runs a script from a file).
    options.onFirstOutput = [&] {
        // clang-format off
        tree.shell("for p in /proc/[0-9]*; do\n"
                   "  if tr '\\000' ' ' <\"$p/cmdline\" 2>/dev/null | grep -F tarnwick-cli | grep -qF " +
                   Quoted(big) + "; then kill -INT \"${p#/proc/}\"; found=1; fi\n"
                   "done\n"
                   "test -n \"$found\"");
        // clang-format on
    };
    CliResult result = RunCli({"--jobs", GetParam(), "--log-file", "--summary", big}, options);

    EXPECT_EQ(result.status, 130u) << result.err;
    std::set<std::string> left;
    for (const std::string& entry : tree.listing())
        if (entry.rfind("big/", 0) == 0 && entry.size() > 4) left.insert(entry.substr(4));
    EXPECT_GT(left.size(), 0u) << "the run was not stopped";
    EXPECT_LT(left.size(), static_cast<std::size_t>(kFiles));

    // Each deleted file has its line, and each line whose file the stop
    // then kept has its answer after every action line: on one thread at
    // most the last line's, on several those handed out and not begun.
    const std::vector<std::string> lines = CrLfLines(result.out);
    std::set<std::string> listed;
    std::set<std::string> answered;
    for (const std::string& line : lines) {
        const std::string prefix = "Deleting file " + big + "\\";
        const std::string answer = "Stopped before deleting file " + big + "\\";
        if (line.rfind(answer, 0) == 0) {
            const std::string name = line.substr(answer.size());
            EXPECT_EQ(listed.count(name), 1u) << "an answer before its line: " << line;
            EXPECT_EQ(left.count(name), 1u) << "not attempted, yet gone: " << line;
            EXPECT_TRUE(answered.insert(name).second) << "answered twice: " << line;
            continue;
        }
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        EXPECT_TRUE(answered.empty()) << "an action logged after the stop: " << line;
        listed.insert(line.substr(prefix.size()));
    }
    for (const std::string& name : listed) {
        if (left.count(name)) {
            EXPECT_EQ(answered.count(name), 1u) << "kept with no answer: " << name;
        }
    }
    if (oneThread) {
        EXPECT_LE(answered.size(), 1u);
    }
    for (int i = 1; i <= kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".obj";
        if (!left.count(name)) {
            EXPECT_EQ(listed.count(name), 1u) << "deleted without a line: " << name;
        }
    }
    EXPECT_EQ(tree.read("work\\Cleaning Log.txt"), result.out);
    EXPECT_EQ(result.err.rfind("tarnwick-cli: stopped by Ctrl+C\r\nDeleted:\r\n", 0), 0u) << result.err.substr(0, 200);
    const std::string deleted = std::to_string(kFiles - left.size());
    EXPECT_NE(result.err.find("  Total " + std::string(27 - deleted.size(), ' ') + deleted + " files"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(tree.read("outside\\canary.obj"), "keep\n");
}

INSTANTIATE_TEST_SUITE_P(Threads, CliSignalTest, ::testing::Values("1", "4"));
