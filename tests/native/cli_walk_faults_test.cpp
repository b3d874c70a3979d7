// tarnwick where the walk meets trouble: folders it cannot list, listings
// that fail part way, links inside a folder that leaves whole, and trees
// so deep that their paths alone are megabytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_run.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct UnlistedCase {
    const char* name;
    std::vector<std::string> flags;
    const char* locked;  // made unlistable, relative to the tree
    bool debugStays;
};

void PrintTo(const UnlistedCase& c, std::ostream* out) { *out << c.name; }

class UnlistedFolderTest : public ::testing::TestWithParam<UnlistedCase> {};

// Inside a build output folder nothing shows a message box for a folder
// that cannot be listed; the command line still names it, with the reason.
TEST_P(UnlistedFolderTest, IsAFailureWithItsReason)
{
    const UnlistedCase& c = GetParam();
    TempTree tree, data;
    tree.file("Debug/a.obj");
    tree.file("Debug/inner/b.obj");
    tree.file("canary/keep.obj");
    tree.chmod(c.locked, 0);
    TarnwickRun run;
    run.args = c.flags;
    run.args.push_back(tree.root());
    run.env = {"XDG_DATA_HOME=" + data.root()};
    run.unprivileged = true;
    ProcessResult result = RunTarnwick(run);
    tree.chmod(c.locked, 0755);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.err, "tarnwick: cannot list folder " + tree.path(c.locked) + ": Permission denied\n"))
        << result.err;
    EXPECT_EQ(tree.exists("Debug"), c.debugStays);
    EXPECT_TRUE(tree.exists("Debug/inner/b.obj") || !c.debugStays);
    EXPECT_FALSE(tree.exists("canary/keep.obj"));  // the rest of the tree is still cleaned
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnlistedFolderTest,
    ::testing::Values(UnlistedCase{"KeepEmpty", {"--keep-empty"}, "Debug", true},
                      UnlistedCase{"KeepEmptyInner", {"--keep-empty"}, "Debug/inner", true},
                      UnlistedCase{"Purged", {}, "Debug/inner", true},
                      UnlistedCase{"Trash", {"--trash"}, "Debug/inner", true},
                      UnlistedCase{"TrashKeepEmpty", {"--trash", "--keep-empty"}, "Debug/inner", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
    const char* name;
    std::vector<std::string> flags;
    const char* broken;  // its listing fails after two entries
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BrokenListingTest : public ::testing::TestWithParam<BrokenCase> {};

// A read error part way through a listing is no end of the folder: what
// it did not show stays, and the run says so.
TEST_P(BrokenListingTest, IsAFailureAndWhatItHidStays)
{
    const BrokenCase& c = GetParam();
    TempTree tree, data;
    for (int i = 0; i < 20; ++i) tree.file(std::string(c.broken) + "/f" + std::to_string(i) + ".obj");
    TarnwickRun run;
    run.args = c.flags;
    run.args.push_back(tree.root());
    run.env = {"LD_PRELOAD=" READDIR_FAILURE_SHIM, "TARNWICK_FAIL_LISTING=flaky", "XDG_DATA_HOME=" + data.root()};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.err, "tarnwick: cannot list folder " + tree.path(c.broken) + ": Input/output error\n"))
        << result.err;
    EXPECT_TRUE(tree.exists(c.broken));
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenListingTest,
                         ::testing::Values(BrokenCase{"Walked", {}, "flaky"}, BrokenCase{"Purged", {}, "Debug/flaky"},
                                           BrokenCase{"Trash", {"--trash"}, "Debug/flaky"},
                                           BrokenCase{"TrashKeepEmpty", {"--trash", "--keep-empty"}, "Debug/flaky"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an age limit, a listing cut short may have hidden recent work: the
// build output folder stays whole, with no line.
TEST(BrokenListingTest, KeepsAFolderTheAgeLimitCouldNotSeeThrough)
{
    TempTree tree;
    for (int i = 0; i < 20; ++i) tree.file("Debug/flaky/f" + std::to_string(i) + ".obj");
    const std::time_t old = std::time(nullptr) - 10 * 86400;
    for (const char* path : {"Debug/flaky", "Debug"}) SetModified(tree.path(path), old);
    for (int i = 0; i < 20; ++i) SetModified(tree.path("Debug/flaky/f" + std::to_string(i) + ".obj"), old);
    TarnwickRun run;
    run.args = {"--older-than", "1d", tree.root()};
    run.env = {"LD_PRELOAD=" READDIR_FAILURE_SHIM, "TARNWICK_FAIL_LISTING=flaky"};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(tree.exists("Debug/flaky/f19.obj"));
}

// A link inside a build output folder that goes to the trash whole moves
// with it, as the link: it gets its line, and its target stays.
TEST(TrashedFolderTest, ALinkThatLeavesWithItsFolderHasItsLine)
{
    TempTree tree, outside, data;
    outside.file("target/precious.obj");
    tree.file("Debug/a.obj");
    tree.link("Debug/outlink", outside.path("target"));
    tree.link("Debug/filelink", outside.path("target/precious.obj"));
    TarnwickRun run;
    run.args = {"--trash", tree.root()};
    run.env = {"XDG_DATA_HOME=" + data.root()};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Sorted(SplitLines(result.out)),
              Sorted({"Trashing file " + tree.path("Debug/a.obj"), "Trashing file " + tree.path("Debug/outlink"),
                      "Trashing file " + tree.path("Debug/filelink"), "Trashing directory " + tree.path("Debug")}));
    EXPECT_FALSE(tree.exists("Debug"));
    EXPECT_TRUE(outside.exists("target/precious.obj"));
}

// A chain of folders with the longest names the file system takes: the
// deepest path alone is half a megabyte. Memory must grow with the depth,
// not its square (which took gigabytes here).
TEST(DeepPathTest, AChainOfLongNamesIsCleanedInLittleMemory)
{
    const int levels = 2000;
    const std::string name(255, 'n');
    TempTree tree;
    for (const char* top : {"walk", "Debug"}) {
        tree.folder(top);
        int fd = ::open(tree.path(top).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && fd >= 0; ++i) {
            int next = ::mkdirat(fd, name.c_str(), 0755) == 0
                           ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : -1;
            ::close(fd);
            fd = next;
        }
        ASSERT_GE(fd, 0);
        ::close(::openat(fd, "bottom.obj", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::close(fd);
    }
    const std::string limit = "--as=" + std::to_string(192 * 1024 * 1024);
    ProcessResult result = RunProcess({"prlimit", limit, TarnwickPath(), "--summary", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err.substr(0, 300);
    EXPECT_EQ(SplitLines(result.out).size(), 3u);  // the two files, then the Debug folder
    EXPECT_FALSE(tree.exists("Debug"));
}

}  // namespace
