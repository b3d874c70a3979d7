// Deletions the file system refuses, made real with the immutable flag
// (what `chattr +i` sets): even root cannot delete such a file.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

// The tree needs a file system that knows the immutable flag, so where none is at hand the tests
// are skipped, not failed.
class RefusedDeletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ImmutableCapableBase().empty())
            GTEST_SKIP() << "cannot set the immutable flag: no folder here on ext4 or a like file "
                            "system, or no CAP_LINUX_IMMUTABLE";
        // Built here and not as a plain member because its folder depends on the check above; in a
        // skipped test the pointer stays null.
        tree = std::make_unique<TempTree>(ImmutableCapableBase());
    }

    void Lock(const std::string& relative)
    {
        tree->file(relative);
        ASSERT_TRUE(SetImmutable(tree->path(relative), true)) << relative;
    }

    std::string Path(const std::string& relative) const { return tree->path(relative); }

    std::unique_ptr<TempTree> tree;  // clears the flags when it goes
};

}  // namespace

TEST_F(RefusedDeletionTest, AFileThatCannotBeDeletedKeepsItsLineAndTheWalkGoesOn)
{
    Lock("locked.obj");
    tree->file("src/other.obj");
    // Both sides are sorted, so the test doesn't depend on the order of the walk. The locked file
    // has its line although it stays.
    EXPECT_EQ(Sorted(CleanLines(tree->root())),
              Sorted({Deleting(Path("locked.obj")), Deleting(Path("src/other.obj"))}));
    EXPECT_EQ(tree->listing(), (std::vector<std::string>{"locked.obj", "src/"}));
}

TEST_F(RefusedDeletionTest, ABuildOutputFolderKeepsWhatCouldNotBeDeleted)
{
    Lock("Debug/vc60.pdb");
    Lock("Release/sub/deep/locked.txt");
    tree->file("Debug/a.txt");
    tree->file("Release/sub/deep/b.txt");
    tree->file("Release/sub/c.txt");
    std::vector<std::string> lines = CleanLines(tree->root());
    // Debug and Release have a removal line even though both stay, but sub and deep inside Release
    // have none of their own.
    EXPECT_EQ(Sorted(lines),
              Sorted({Deleting(Path("Debug/vc60.pdb")), Deleting(Path("Debug/a.txt")), Removing(Path("Debug")),
                      Deleting(Path("Release/sub/deep/locked.txt")), Deleting(Path("Release/sub/deep/b.txt")),
                      Deleting(Path("Release/sub/c.txt")), Removing(Path("Release"))}));
    ExpectSubtreeBlocks(lines);
    // b.txt and c.txt are gone: one locked file keeps the folders above it, not its neighbours.
    EXPECT_EQ(tree->listing(), (std::vector<std::string>{"Debug/", "Debug/vc60.pdb", "Release/", "Release/sub/",
                                                         "Release/sub/deep/", "Release/sub/deep/locked.txt"}));
}
