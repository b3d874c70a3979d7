// Links are never followed: a link to a folder is left alone wherever it
// is met, any other link is a file whose deletion removes the link only.
// Every case keeps canary files outside the tree and checks they survive.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

// Runs the cleaning over a temporary tree with symbolic links in it, then compares the logged
// lines and the entries left with what is expected. Two trees share the work: `tree` is the one
// cleaned, and `outside` holds targets for the links. SetUp fills `outside` before the test body
// and keeps its listing. TearDown takes the listing again, so a link that was followed shows up as
// a missing canary even where the test body checks nothing outside.
class LinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outside.file("a.obj");
        outside.file("notes.txt");
        outside.file("Debug/b.pdb");
        outside.file("real.dll");
        outsideBefore = outside.listing();
    }

    void TearDown() override { EXPECT_EQ(outside.listing(), outsideBefore) << "a file outside the tree changed"; }

    TempTree tree;
    TempTree outside;
    std::vector<std::string> outsideBefore;
};

}  // namespace

TEST_F(LinksTest, ALinkNamedDebugIsNeitherPurgedNorRemoved)
{
    tree.link("Debug", outside.root());
    tree.link("sub/release", outside.root());
    // No line at all is expected, not even the removal line that a real Debug folder gets.
    EXPECT_TRUE(CleanLines(tree.root()).empty());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug", "sub/", "sub/release"}));
}

TEST_F(LinksTest, ALinkToAFolderInAWalkedFolderIsNotWalked)
{
    tree.link("src", outside.root());
    tree.link("deeper/tools", outside.path("Debug"));
    EXPECT_TRUE(CleanLines(tree.root()).empty());
}

TEST_F(LinksTest, ABuildOutputFolderHoldingAFolderLinkIsLoggedAndStays)
{
    tree.file("Debug/x.obj");
    tree.file("Debug/sub/y.txt");
    tree.link("Debug/sub/escape", outside.root());
    tree.link("Debug/out", outside.root() + "/Debug");
    // The line for removing Debug is logged although the folder then stays: each link keeps its
    // folder from becoming empty. Debug/sub stays for the same reason and gets no line of its own.
    EXPECT_EQ(Sorted(CleanLines(tree.root())),
              Sorted({Deleting(tree.path("Debug/x.obj")), Deleting(tree.path("Debug/sub/y.txt")),
                      Removing(tree.path("Debug"))}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/out", "Debug/sub/", "Debug/sub/escape"}));
}

TEST_F(LinksTest, AFileLinkInAWalkedFolderIsClassifiedByItsOwnName)
{
    tree.link("lib.dll", outside.path("real.dll"));
    tree.link("notes.txt", outside.path("a.obj"));  // the target's name does not count
    EXPECT_EQ(CleanLines(tree.root()), (std::vector<std::string>{Deleting(tree.path("lib.dll"))}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"notes.txt"}));
}

TEST_F(LinksTest, AFileLinkInAPurgedFolderGoesAndItsTargetStays)
{
    // A link called notes.txt is left alone in a walked folder, but inside Release its name does
    // not protect it.
    tree.link("Release/notes.txt", outside.path("notes.txt"));
    tree.link("Release/sub/a.obj", outside.path("a.obj"));
    EXPECT_EQ(Sorted(CleanLines(tree.root())),
              Sorted({Deleting(tree.path("Release/notes.txt")), Deleting(tree.path("Release/sub/a.obj")),
                      Removing(tree.path("Release"))}));
    EXPECT_TRUE(tree.listing().empty());
}

TEST_F(LinksTest, ADanglingLinkIsAFile)
{
    tree.link("gone.obj", outside.path("no-such-file"));
    tree.link("keep.txt", outside.path("no-such-file"));
    tree.link("Debug/gone.txt", "/no-such-folder/x");
    EXPECT_EQ(Sorted(CleanLines(tree.root())),
              Sorted({Deleting(tree.path("gone.obj")), Deleting(tree.path("Debug/gone.txt")),
                      Removing(tree.path("Debug"))}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(LinksTest, LinkLoopsEndTheWalkNormally)
{
    // Relative targets resolve from the folder holding the link: `self` and src/up both lead to
    // the root of the tree, and Debug/again leads to Debug itself.
    tree.link("self", ".");
    tree.link("src/up", "..");
    tree.link("Debug/again", "../Debug");
    tree.file("Debug/a.obj");
    // Two links that point at each other are dangling files.
    tree.link("ping.obj", "pong.obj");
    tree.link("pong.obj", "ping.obj");
    EXPECT_EQ(Sorted(CleanLines(tree.root())),
              Sorted({Deleting(tree.path("Debug/a.obj")), Removing(tree.path("Debug")), Deleting(tree.path("ping.obj")),
                      Deleting(tree.path("pong.obj"))}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/again", "self", "src/", "src/up"}));
}

TEST_F(LinksTest, ATopFolderGivenAsALinkIsTakenAsGiven)
{
    tree.file("real/a.obj");
    tree.file("real/Debug/b.txt");
    tree.link("top", tree.path("real"));
    std::string top = tree.path("top");
    // Logged paths start with the link as given, such as top/a.obj, and not with the resolved
    // real/a.obj, though the files deleted are those in real.
    EXPECT_EQ(Sorted(CleanLines(top)),
              Sorted({Deleting(top + "/a.obj"), Deleting(top + "/Debug/b.txt"), Removing(top + "/Debug")}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"real/", "top"}));
}
