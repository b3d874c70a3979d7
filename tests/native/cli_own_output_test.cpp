// The run's own output inside the tree it cleans: standard output
// redirected into a build output folder or to a file the rules take, the
// log file there. Each stays, with no line; the rest of the tree goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

struct OwnOutputCase {
    const char* name;
    const char* stdoutPath;  // relative to the tree; empty: captured
    const char* logFile;     // relative to the tree; empty: none
    bool logExists;          // the log file is there before the run
    std::vector<std::string> left;
};

void PrintTo(const OwnOutputCase& c, std::ostream* out) { *out << c.name; }

class OwnOutputTest : public ::testing::TestWithParam<std::tuple<OwnOutputCase, const char*>> {};

}  // namespace

TEST_P(OwnOutputTest, IsKeptWithNoLine)
{
    const OwnOutputCase& c = std::get<0>(GetParam());
    TempTree tree;
    for (const char* file : {"a.obj", "b.pdb", "Debug/x.obj", "Debug/y.txt", "Release/z.obj"}) tree.file(file);
    if (c.logExists) tree.file(c.logFile, "an older log\n");
    TarnwickRun run;
    run.args = {"--jobs", std::get<1>(GetParam())};
    if (*c.logFile) run.args.push_back(std::string("--log-file=") + tree.path(c.logFile));
    run.args.push_back(tree.root());
    if (*c.stdoutPath) {
        tree.file(c.stdoutPath, "");
        run.process.stdoutPath = tree.path(c.stdoutPath);
    }
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree.listing(), c.left);
    const std::string own = *c.stdoutPath ? c.stdoutPath : c.logFile;
    const std::string lines = *c.stdoutPath ? tree.read(c.stdoutPath) : result.out;
    EXPECT_EQ(lines.find(own), std::string::npos) << lines;
    EXPECT_NE(lines.find("Deleting file " + tree.path("a.obj") + "\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Removing directory " + tree.path("Release") + "\n"), std::string::npos) << lines;
    if (*c.logFile) {
        EXPECT_EQ(tree.read(c.logFile).find(own), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OwnOutputTest,
    ::testing::Combine(
        ::testing::Values(OwnOutputCase{"StdoutInDebug", "Debug/out.txt", "", false, {"Debug/", "Debug/out.txt"}},
                          OwnOutputCase{"StdoutAsObj", "out.obj", "", false, {"out.obj"}},
                          OwnOutputCase{"NewLogInDebug", "", "Debug/log.obj", false, {"Debug/", "Debug/log.obj"}},
                          OwnOutputCase{"OldLogInDebug", "", "Debug/log.obj", true, {"Debug/", "Debug/log.obj"}},
                          OwnOutputCase{"LogAsObj", "", "log.obj", true, {"log.obj"}}),
        ::testing::Values("1", "8")),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "Jobs" + std::get<1>(info.param); });
