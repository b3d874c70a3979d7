// "Cleaning Log.txt" is written only as a regular file of its own, also by
// tarnwick-cli.exe under Wine, where a Linux link to a file opens as a
// plain file: links (to a file outside, to a sibling, to a device, or
// leading nowhere) and pipes of that name are refused after the cleaning,
// without a byte written anywhere and without blocking.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"
#include "wine_engine_run.h"

namespace {

struct Obstacle {
    const char* name;
    const char* make;  // shell commands in the tree, which has work/ and outside/
    const char* reason;
};

void PrintTo(const Obstacle& o, std::ostream* out) { *out << o.name; }

const Obstacle kObstacles[] = {
    {"LinkToAFileOutside", "echo precious > outside/victim.txt && ln -s ../outside/victim.txt 'work/Cleaning Log.txt'",
     "it is a link"},
    {"LinkToASibling", "echo mine > work/notes.txt && ln -s notes.txt 'work/Cleaning Log.txt'", "it is a link"},
    {"DanglingLink", "ln -s ../outside/made.txt 'work/Cleaning Log.txt'", "it is a link that leads nowhere"},
    {"LinkToADevice", "ln -s /dev/null 'work/Cleaning Log.txt'", "it is a device"},
    {"Fifo", "mkfifo 'work/Cleaning Log.txt'", "it is a named pipe"},
    {"HardLinkToAFileOutside", "echo precious > outside/victim.txt && ln outside/victim.txt 'work/Cleaning Log.txt'",
     "it has other names (hard links)"},
};

class CliLogFileTest : public ::testing::TestWithParam<Obstacle> {};

}  // namespace

TEST_P(CliLogFileTest, IsRefusedAfterTheCleaningAndLeftAsItWas)
{
    ShellTree tree;
    tree.shell(std::string("mkdir work outside proj && echo x > proj/a.obj && ") + GetParam().make);
    const std::vector<std::string> before = tree.listing();
    const std::string outsideBefore = tree.shell("cat outside/* 2>/dev/null || true");
    CliOptions options;
    options.directory = tree.path("work");
    CliResult result = RunCli({"--log-file", tree.path("proj")}, options);
    EXPECT_EQ(result.status, 1u) << result.err;
    EXPECT_EQ(result.out, Deleting(tree.path("proj\\a.obj")) + "\r\n");
    EXPECT_EQ(result.err, std::string("tarnwick-cli: cannot write the log file Cleaning Log.txt: ") +
                              GetParam().reason + " (the cleaning was done)\r\n");
    std::vector<std::string> after = before;
    after.erase(std::find(after.begin(), after.end(), "proj/a.obj"));
    EXPECT_EQ(tree.listing(), after);
    EXPECT_EQ(tree.shell("cat outside/* 2>/dev/null || true"), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, CliLogFileTest, ::testing::ValuesIn(kObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

// The check compares where the file is with where its folder is, so a
// current folder reached through a link still gets its log file, and a
// log file of another letter case is rewritten as Windows would.
TEST(CliLogFileTest, AFolderReachedThroughALinkAndAnotherLetterCaseStillGetTheirLog)
{
    ShellTree tree;
    tree.shell("mkdir real proj && ln -s real work && echo old > 'real/cleaning log.TXT' && echo x > proj/a.obj");
    CliOptions options;
    options.directory = tree.path("work");
    CliResult result = RunCli({"--log-file", tree.path("proj")}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(tree.shell("cat 'real/cleaning log.TXT'"), Deleting(tree.path("proj\\a.obj")) + "\r\n");
}

// The log file inside the tree it lists is the run's own output: it stays,
// with no line, and so does the build output folder holding it, whether
// it was there before the run or is made by it.
TEST(CliLogFileTest, ALogFileInsideTheTreeIsKeptWithNoLine)
{
    for (const char* before : {"", "echo old > proj/Debug/log.obj && "}) {
        for (const char* jobs : {"1", "4"}) {
            ShellTree tree;
            tree.shell(std::string("mkdir -p proj/Debug && echo x > proj/a.obj && echo x > proj/Debug/x.obj && ") +
                       before + "echo x > proj/Release.txt");
            CliResult result = RunCli(
                {"--jobs", jobs, "--log-file=" + tree.path("proj\\Debug\\log.obj"), tree.path("proj")});
            EXPECT_EQ(result.status, 0u) << result.err;
            EXPECT_EQ(result.out.find("log.obj"), std::string::npos) << result.out;
            EXPECT_NE(result.out.find(Deleting(tree.path("proj\\Debug\\x.obj"))), std::string::npos) << result.out;
            EXPECT_EQ(tree.listing(),
                      (std::vector<std::string>{"proj/", "proj/Debug/", "proj/Debug/log.obj", "proj/Release.txt"}))
                << before << jobs;
            EXPECT_EQ(tree.shell("cat proj/Debug/log.obj"), result.out);
        }
    }
}
