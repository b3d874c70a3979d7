// File systems mounted inside the tree: a tmpfs, and a bind mount of a
// folder outside the tree inside a build output folder. Each run is made
// in a private mount namespace of its own, so the mounts end with it even
// when a test fails; what the tmpfs held is listed inside it after the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "mounts_expected.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

struct MountedRun {
    ProcessResult result;
    std::vector<std::string> tmpfsLeft;  // what the tmpfs held after the run
};

// Runs the shell `script` with `args` as $1... in a mount namespace of its
// own, whose mounts are private; status 99 where none can be made
// (unshare(1) itself refused: no CAP_SYS_ADMIN).
ProcessResult InMountNamespace(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"unshare", "-m", "sh", "-c", "mount --make-rprivate / && " + script, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(argv);
    if (result.status != 0 && result.err.rfind("unshare: ", 0) == 0) result.status = 99;
    return result;
}

// Mounts a tmpfs (holding t.obj and a Debug folder) at tree/tm and
// `outside` at tree/Debug/mnt, then runs tarnwick with `flags` on the tree.
// Status 99 where mounts cannot be made (no root, a sandbox).
MountedRun RunWithMounts(const TempTree& tree, const TempTree& outside, const std::vector<std::string>& flags)
{
    const std::string left = outside.root() + "-tmpfs.txt";
    std::vector<std::string> args = {tree.root(), outside.root(), TarnwickPath(), left};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back(tree.root());
    MountedRun run;
    run.result = InMountNamespace(
        "mount -t tmpfs tarnwick-test \"$1/tm\" && mkdir \"$1/tm/Debug\" && "
        ": > \"$1/tm/t.obj\" && : > \"$1/tm/Debug/d.obj\" && mount --bind \"$2\" \"$1/Debug/mnt\" || exit 99; "
        "root=$1; tool=$3; left=$4; shift 4; \"$tool\" \"$@\"; status=$?; (cd \"$root/tm\" && find . | sort) > \"$left\"; "
        "exit $status",
        args);
    run.tmpfsLeft = SplitLines(tree.exists("tm") ? RunProcess({"cat", left}).out : "");
    RunProcess({"rm", "-f", left});
    return run;
}

void MakeTree(const TempTree& tree, const TempTree& outside)
{
    tree.file("a.obj");
    tree.file("Debug/c.obj");
    tree.folder("Debug/mnt");
    tree.folder("tm");
    outside.file("canary.obj");
    outside.file("sub/canary.pdb");
}

class MountTest : public ::testing::TestWithParam<const char*> {};

}  // namespace

// Not entered, named once each, counted as kept; the build output folder
// holding one stays; keeping them is no failure.
TEST_P(MountTest, FoldersOfOtherFileSystemsAreNotEntered)
{
    TempTree tree, outside;
    MakeTree(tree, outside);
    MountedRun run = RunWithMounts(tree, outside, {"--jobs", GetParam(), "--summary"});
    if (run.result.status == 99) SKIP_WITHOUT_MOUNTS("no mounts can be made here: " + run.result.err);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    // In the order the folder lists them, which depends on the file system.
    std::vector<std::string> lines = SplitLines(run.result.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Deleting file " + tree.path("Debug/c.obj"),
                                               "Deleting file " + tree.path("a.obj")}));
    EXPECT_NE(run.result.err.find("tarnwick: not entering " + tree.path("Debug/mnt") +
                                  ": another file system (--cross-file-systems enters it)\n"),
              std::string::npos)
        << run.result.err;
    EXPECT_NE(run.result.err.find("tarnwick: not entering " + tree.path("tm") +
                                  ": another file system (--cross-file-systems enters it)\n"),
              std::string::npos)
        << run.result.err;
    EXPECT_NE(run.result.err.find("  Kept, other file system         2 folders\n"), std::string::npos)
        << run.result.err;
    EXPECT_EQ(run.tmpfsLeft, (std::vector<std::string>{".", "./Debug", "./Debug/d.obj", "./t.obj"}));
    EXPECT_EQ(outside.listing(), (std::vector<std::string>{"canary.obj", "sub/", "sub/canary.pdb"}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/mnt/", "tm/"}));
}

TEST_P(MountTest, TheJsonSummaryCountsThemAsKept)
{
    TempTree tree, outside;
    MakeTree(tree, outside);
    MountedRun run = RunWithMounts(tree, outside, {"--jobs", GetParam(), "--json"});
    if (run.result.status == 99) SKIP_WITHOUT_MOUNTS("no mounts can be made here: " + run.result.err);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_NE(run.result.out.find("\"other_file_systems\":2,"), std::string::npos) << run.result.out;
    EXPECT_EQ(outside.listing(), (std::vector<std::string>{"canary.obj", "sub/", "sub/canary.pdb"}));
}

// Entered when asked: what the rules take there goes; the mount point
// itself cannot be removed, so neither can its build output folder, which
// is named with the system's reason.
TEST_P(MountTest, CrossFileSystemsEntersThem)
{
    TempTree tree, outside;
    MakeTree(tree, outside);
    MountedRun run = RunWithMounts(tree, outside, {"--jobs", GetParam(), "--cross-file-systems"});
    if (run.result.status == 99) SKIP_WITHOUT_MOUNTS("no mounts can be made here: " + run.result.err);
    EXPECT_EQ(run.result.err.find("not entering"), std::string::npos) << run.result.err;
    EXPECT_EQ(run.tmpfsLeft, (std::vector<std::string>{"."}));
    EXPECT_EQ(outside.listing(), std::vector<std::string>{});
    EXPECT_EQ(run.result.status, 1);
    EXPECT_NE(run.result.err.find("cannot remove directory " + tree.path("Debug") + ": "), std::string::npos)
        << run.result.err;
}

// A build output folder holding one cannot go to the trash whole: the rest
// goes entry by entry, and nothing of the mount moves.
TEST_P(MountTest, InTrashModeTheyStayWhereTheyAre)
{
    TempTree tree, outside, data;
    MakeTree(tree, outside);
    ::setenv("XDG_DATA_HOME", data.root().c_str(), 1);
    MountedRun run = RunWithMounts(tree, outside, {"--jobs", GetParam(), "--trash"});
    ::unsetenv("XDG_DATA_HOME");
    if (run.result.status == 99) SKIP_WITHOUT_MOUNTS("no mounts can be made here: " + run.result.err);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_NE(run.result.err.find("tarnwick: not entering " + tree.path("Debug/mnt") + ": "), std::string::npos)
        << run.result.err;
    EXPECT_EQ(run.tmpfsLeft, (std::vector<std::string>{".", "./Debug", "./Debug/d.obj", "./t.obj"}));
    EXPECT_EQ(outside.listing(), (std::vector<std::string>{"canary.obj", "sub/", "sub/canary.pdb"}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/mnt/", "tm/"}));
}

INSTANTIATE_TEST_SUITE_P(Jobs, MountTest, ::testing::Values("1", "8"));

// A DIRECTORY inside another on the same file system, but behind a mount
// of another one (the first file system bound again inside a tmpfs): the
// outer walk does not enter the tmpfs, so the inner one is cleaned on its
// own, as it would be alone.
TEST(MountTest, OneBehindAnotherFileSystemIsCleanedOnItsOwn)
{
    TempTree tree, outside;
    tree.file("a.obj");
    tree.folder("tm");
    outside.file("b.obj");
    ProcessResult result =
        InMountNamespace("mount -t tmpfs tarnwick-test \"$1/tm\" && mkdir \"$1/tm/back\" && "
                         "mount --bind \"$2\" \"$1/tm/back\" || exit 99; \"$3\" \"$1\" \"$1/tm/back\"",
                         {tree.root(), outside.root(), TarnwickPath()});
    if (result.status == 99) SKIP_WITHOUT_MOUNTS("no mounts can be made here: " + result.err);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Deleting file " + tree.path("a.obj") + "\nDeleting file " + tree.path("tm/back/b.obj") + "\n");
    EXPECT_EQ(result.err.find("lies inside"), std::string::npos) << result.err;
    EXPECT_FALSE(outside.exists("b.obj"));
}

// With --cross-file-systems the outer walk enters a mount, so a DIRECTORY
// on the mounted file system is taken with it: its lines come once.
TEST(MountTest, OneOnAnotherFileSystemIsTakenWithTheOuterWhenItIsEntered)
{
    TempTree tree;
    tree.file("a.obj");
    tree.folder("tm");
    ProcessResult result = InMountNamespace("mount -t tmpfs tarnwick-test \"$1/tm\" && : >\"$1/tm/t.obj\" || exit 99; "
                                            "\"$2\" --cross-file-systems -n \"$1\" \"$1/tm\"",
                                            {tree.root(), TarnwickPath()});
    if (result.status == 99) SKIP_WITHOUT_MOUNTS("no mounts can be made here: " + result.err);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = SplitLines(result.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Would delete file " + tree.path("a.obj"),
                                               "Would delete file " + tree.path("tm/t.obj")}));
    EXPECT_NE(result.err.find("'" + tree.path("tm") + "' lies inside '" + tree.root() + "': cleaned with it"),
              std::string::npos)
        << result.err;
}
