// The folder the user names: missing, a file, with a trailing separator,
// relative, blank; and the form of the full paths that come out of it.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

std::string NotFound(const std::string& path)
{
    return "Error! Probably the directory\n\n" + path + "\n\n does not exist.";
}

// Runs on `directory` and expects only the message for it, nothing logged.
void ExpectRefusedListing(const std::string& directory)
{
    TestRun run(directory);
    EXPECT_TRUE(run.Start());
    EXPECT_TRUE(run.Lines().empty());
    ASSERT_EQ(run.host.messages.size(), 1u);
    EXPECT_EQ(run.host.messages[0].text, NotFound(directory));
    EXPECT_EQ(run.host.messages[0].kind, kMessageError);
    EXPECT_EQ(run.host.waitDepth, 0);
}

}  // namespace

TEST(TopFolderTest, AMissingDirectoryIsReportedAsEntered)
{
    TempTree tree;
    ExpectRefusedListing(tree.path("missing"));
    ExpectRefusedListing(tree.path("missing/"));  // the trailing separator is kept
    ExpectRefusedListing(tree.path("missing/deeper/Debug"));
}

TEST(TopFolderTest, APathThatNamesAFileIsReportedAndTheFileStays)
{
    TempTree tree;
    tree.file("a.obj");
    ExpectRefusedListing(tree.path("a.obj"));
    ExpectRefusedListing(tree.path("a.obj/"));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a.obj"}));
}

TEST(TopFolderTest, ATrailingSeparatorIsNotDoubled)
{
    for (const char* suffix : {"", "/"}) {
        TempTree tree;
        tree.file("a.obj");
        tree.file("Debug/b.txt");
        EXPECT_EQ(Sorted(CleanLines(tree.root() + suffix)),
                  Sorted(
                      {Deleting(tree.path("a.obj")), Deleting(tree.path("Debug/b.txt")), Removing(tree.path("Debug"))}))
            << "suffix '" << suffix << "'";
        EXPECT_TRUE(tree.listing().empty());
    }
}

TEST(TopFolderTest, ARelativeDirectoryGivesAbsolutePaths)
{
    for (const char* directory : {"proj", "proj/", "proj/src/.."}) {
        TempTree tree;
        tree.file("proj/a.obj");
        tree.folder("proj/src");
        tree.file("proj/Release/b.txt");
        InDirectory in(tree.root());
        std::string top = tree.root() + "/" + directory;
        if (top.back() == '/') top.pop_back();
        EXPECT_EQ(Sorted(CleanLines(directory)),
                  Sorted({Deleting(top + "/a.obj"), Deleting(top + "/Release/b.txt"), Removing(top + "/Release")}))
            << directory;
        EXPECT_EQ(tree.listing(), (std::vector<std::string>{"proj/", "proj/src/"}));
    }
}

TEST(TopFolderTest, TheCurrentDirectoryAsTypedAddsNothingToThePaths)
{
    // "." and a leading "./" are how the current directory is usually typed.
    for (const char* directory : {".", "./", ".//", "./proj", "././proj/", ".//proj"}) {
        TempTree tree;
        tree.file("proj/a.obj");
        tree.file("proj/keep.cpp");
        InDirectory in(tree.root());
        EXPECT_EQ(CleanLines(directory), (std::vector<std::string>{Deleting(tree.path("proj/a.obj"))})) << directory;
        EXPECT_EQ(tree.listing(), (std::vector<std::string>{"proj/", "proj/keep.cpp"}));
    }
}

TEST(TopFolderTest, AtTheFileSystemRootTheSeparatorIsNotDoubled)
{
    // Listing "/" itself is harmless here: the engine is handed a listing of
    // the root, and only the form of its entries' paths is looked at.
    PosixFileSystem files;
    InDirectory in("/");
    for (const char* given : {"/", "."}) {
        auto listing = files.OpenFolder(given);
        ASSERT_NE(listing, nullptr);
        while (listing->FindNextEntry() && listing->Kind() == EntryKind::Dots) {}
        const std::string path = listing->GetFilePath().str();
        EXPECT_EQ(path[0], '/') << given;
        EXPECT_NE(path[1], '/') << given << ": " << path;
    }
}

TEST(TopFolderTest, AFolderNamedWithBlanksIsWalkedLikeAnyOther)
{
    TempTree tree;
    tree.file("   /a.obj");
    InDirectory in(tree.root());
    EXPECT_EQ(CleanLines("   "), (std::vector<std::string>{Deleting(tree.root() + "/   /a.obj")}));
}
