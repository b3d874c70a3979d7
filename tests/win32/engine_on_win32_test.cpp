// The engine on the real Win32 file system under Wine, on real files: the
// order of the log (Wine lists every folder sorted without regard to case,
// so the whole log can be given exactly), build output folders by name,
// and the deletions that the platform refuses.
#include <windows.h>

#include <gtest/gtest.h>

#include "linux_side.h"
#include "wine_engine_run.h"

namespace {

using Lines = std::vector<std::string>;

// A project with something of every kind, at several depths.
void MakeProject(const ShellTree& tree, const std::string& top)
{
    // Eleven files, of which B\notes.txt and readme.txt survive a run. The nine deletions and the
    // two lines for B\Debug and Release make the eleven log lines that later tests count on.
    for (const char* file :
         {"a.obj", "B\\c.pdb", "B\\Debug\\d.txt", "B\\Debug\\e\\f.obj", "B\\Debug\\e\\g.txt", "B\\notes.txt",
          "main.NCB", "readme.txt", "Release\\app.exe", "Release\\sub\\deeper\\x.lib", "zz.o"})
        tree.file(top + "\\" + file);
}

}  // namespace

// A folder's contents appear where its name sorts among its siblings, so B comes between a.obj and
// main.NCB. A build output folder gets its own line after everything inside it.
TEST(Win32EngineTest, TheLogFollowsTheListingsDepthFirst)
{
    ShellTree tree;
    MakeProject(tree, "proj");
    const std::string p = tree.path("proj") + "\\";
    // d.txt and g.txt go because they lie under Debug, while notes.txt and readme.txt stay. The
    // subfolders e, sub and deeper get no line of their own.
    EXPECT_EQ(CleanLines(tree.path("proj")),
              (Lines{Deleting(p + "a.obj"), Deleting(p + "B\\c.pdb"), Deleting(p + "B\\Debug\\d.txt"),
                     Deleting(p + "B\\Debug\\e\\f.obj"), Deleting(p + "B\\Debug\\e\\g.txt"), Removing(p + "B\\Debug"),
                     Deleting(p + "main.NCB"), Deleting(p + "Release\\app.exe"),
                     Deleting(p + "Release\\sub\\deeper\\x.lib"), Removing(p + "Release"), Deleting(p + "zz.o")}));
    EXPECT_EQ(tree.listing(), (Lines{"proj/", "proj/B/", "proj/B/notes.txt", "proj/readme.txt"}));
}

TEST(Win32EngineTest, KeptBuildOutputFoldersAreEmptiedWithoutALine)
{
    ShellTree tree;
    MakeProject(tree, "proj");
    const std::string p = tree.path("proj") + "\\";
    TestRun run(tree.path("proj"));
    run.options.m_bKeepEmptyFolders = 1;
    EXPECT_TRUE(run.Start());
    EXPECT_EQ(run.Lines(), (Lines{Deleting(p + "a.obj"), Deleting(p + "B\\c.pdb"), Deleting(p + "B\\Debug\\d.txt"),
                                  Deleting(p + "B\\Debug\\e\\f.obj"), Deleting(p + "B\\Debug\\e\\g.txt"),
                                  Deleting(p + "main.NCB"), Deleting(p + "Release\\app.exe"),
                                  Deleting(p + "Release\\sub\\deeper\\x.lib"), Deleting(p + "zz.o")}));
    EXPECT_EQ(tree.listing(),
              (Lines{"proj/", "proj/B/", "proj/B/Debug/", "proj/B/notes.txt", "proj/Release/", "proj/readme.txt"}));
}

// The folders p1 to p4 differ from the known names in case alone and go whole. Those under p5
// merely contain such a name, so their files are judged by extension: b.obj and c.pdb go, the
// keep.txt files stay.
TEST(Win32EngineTest, BuildOutputFoldersAreKnownByTheirWholeNameInAnyCase)
{
    ShellTree tree;
    // One spelling per parent: Linux could hold two that Win32 cannot tell apart.
    for (const char* file : {"p1\\release\\a.txt", "p2\\RELEASE\\a.txt", "p3\\ReLeAsE\\a.txt", "p4\\dEbUg\\a.txt",
                             "p5\\Debug.bak\\keep.txt", "p5\\Debug2\\b.obj", "p5\\OldRelease\\keep.txt",
                             "p5\\Release.bak\\c.pdb", "p5\\Releases\\keep.txt", "p5\\xDebug\\keep.txt"})
        tree.file(file);
    const std::string r = tree.root() + "\\";
    EXPECT_EQ(CleanLines(tree.root()),
              (Lines{Deleting(r + "p1\\release\\a.txt"), Removing(r + "p1\\release"),
                     Deleting(r + "p2\\RELEASE\\a.txt"), Removing(r + "p2\\RELEASE"),
                     Deleting(r + "p3\\ReLeAsE\\a.txt"), Removing(r + "p3\\ReLeAsE"), Deleting(r + "p4\\dEbUg\\a.txt"),
                     Removing(r + "p4\\dEbUg"), Deleting(r + "p5\\Debug2\\b.obj"),
                     Deleting(r + "p5\\Release.bak\\c.pdb")}));
    // Debug2 and Release.bak are left empty and still stay, since an ordinary folder is not
    // removed for having lost its files.
    EXPECT_EQ(tree.listing(), (Lines{"p1/", "p2/", "p3/", "p4/", "p5/", "p5/Debug.bak/", "p5/Debug.bak/keep.txt",
                                     "p5/Debug2/", "p5/OldRelease/", "p5/OldRelease/keep.txt", "p5/Release.bak/",
                                     "p5/Releases/", "p5/Releases/keep.txt", "p5/xDebug/", "p5/xDebug/keep.txt"}));
}

// The name rule applies to folders found below the top one, not to the top folder itself. Here
// a.obj goes by its extension and notes.txt stays, but the nested Release goes with its b.txt.
TEST(Win32EngineTest, ATopFolderNamedDebugIsWalkedNotPurged)
{
    ShellTree tree;
    for (const char* file : {"Debug\\a.obj", "Debug\\notes.txt", "Debug\\Release\\b.txt", "release\\c.txt"})
        tree.file(file);
    const std::string d = tree.path("Debug") + "\\";
    EXPECT_EQ(CleanLines(tree.path("Debug")),
              (Lines{Deleting(d + "a.obj"), Deleting(d + "Release\\b.txt"), Removing(d + "Release")}));
    // c.txt would go if this folder counted as build output; as a top folder it yields no line at
    // all.
    EXPECT_EQ(CleanLines(tree.path("release")), Lines{});
    EXPECT_EQ(tree.listing(), (Lines{"Debug/", "Debug/notes.txt", "release/", "release/c.txt"}));
}

TEST(Win32EngineTest, HiddenAndSystemFilesInABuildOutputFolderGoLikeAnyOther)
{
    ShellTree tree;
    tree.file("Debug\\h.txt");
    tree.file("Debug\\hs.bin");
    tree.file("Debug\\s.dat");
    tree.file("Debug\\sub\\inner.txt");
    tree.file("hidden.obj");
    ASSERT_TRUE(SetFileAttributesA(tree.path("Debug\\h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA(tree.path("Debug\\hs.bin").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributesA(tree.path("Debug\\s.dat").c_str(), FILE_ATTRIBUTE_SYSTEM));
    // A hidden subfolder must be entered as well, or inner.txt would stay and keep Debug from
    // being removed.
    ASSERT_TRUE(SetFileAttributesA(tree.path("Debug\\sub").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA(tree.path("hidden.obj").c_str(), FILE_ATTRIBUTE_HIDDEN));
    const std::string d = tree.path("Debug") + "\\";
    EXPECT_EQ(CleanLines(tree.root()),
              (Lines{Deleting(d + "h.txt"), Deleting(d + "hs.bin"), Deleting(d + "s.dat"),
                     Deleting(d + "sub\\inner.txt"), Removing(tree.path("Debug")), Deleting(tree.path("hidden.obj"))}));
    // Empty because the listing leaves out the tree's root, which itself is not removed.
    EXPECT_EQ(tree.listing(), Lines{});
}

// Deletions that the platform refuses: the line is written all the same,
// the file stays, and so does the build output folder that holds it.
TEST(Win32EngineTest, AReadOnlyFileKeepsItsLineAndItsFolder)
{
    ShellTree tree;
    tree.file("Debug\\b.txt");
    tree.file("Debug\\locked.pdb", "kept");
    tree.file("ro.obj", "kept");
    ASSERT_TRUE(SetFileAttributesA(tree.path("Debug\\locked.pdb").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesA(tree.path("ro.obj").c_str(), FILE_ATTRIBUTE_READONLY));
    // The log tells what was tried, not what succeeded: Debug has its removal line although it is
    // still there. b.txt, beside the locked file, is deleted, so one refusal does not end the work
    // in that folder.
    EXPECT_EQ(CleanLines(tree.root()),
              (Lines{Deleting(tree.path("Debug\\b.txt")), Deleting(tree.path("Debug\\locked.pdb")),
                     Removing(tree.path("Debug")), Deleting(tree.path("ro.obj"))}));
    EXPECT_EQ(tree.listing(), (Lines{"Debug/", "Debug/locked.pdb", "ro.obj"}));
    EXPECT_EQ(tree.read("Debug\\locked.pdb"), "kept");
    EXPECT_EQ(tree.read("ro.obj"), "kept");
}

TEST(Win32EngineTest, AFileInUseKeepsItsLineAndItsFolder)
{
    ShellTree tree;
    tree.file("Release\\held.dll", "kept");
    tree.file("held.obj", "kept");
    // Held open without sharing deletion, as a running program holds its own image.
    HANDLE heldDll = CreateFileA(tree.path("Release\\held.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE heldObj = CreateFileA(tree.path("held.obj").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 0, nullptr);
    // Without both handles the files would be free to go, and the test would show nothing about
    // files in use.
    ASSERT_NE(heldDll, INVALID_HANDLE_VALUE);
    ASSERT_NE(heldObj, INVALID_HANDLE_VALUE);
    Lines lines = CleanLines(tree.root());
    // Released once the run is over; the listing below then shows what the run itself left behind.
    CloseHandle(heldDll);
    CloseHandle(heldObj);
    EXPECT_EQ(lines, (Lines{Deleting(tree.path("held.obj")), Deleting(tree.path("Release\\held.dll")),
                            Removing(tree.path("Release"))}));
    // The listing sorts capitals first, so Release comes before held.obj, while the log, sorted
    // without regard to case, has held.obj first.
    EXPECT_EQ(tree.listing(), (Lines{"Release/", "Release/held.dll", "held.obj"}));
}

TEST(Win32EngineTest, ImmutableEntriesStayWhateverTheCallsReturn)
{
    // Under Wine, DeleteFileA and RemoveDirectoryA may report success for an
    // immutable entry that stays: only the disk tells.
    ShellTree tree;
    tree.file("Debug\\imm.pdb", "kept");
    tree.file("Debug\\other.txt");
    tree.file("imm.obj", "kept");
    tree.file("Release\\sub\\x.txt", "kept");
    tree.folder("Release\\frozen");
    // The first call also finds out whether the flag can be set here; after that a refusal is a
    // failure, not a reason to skip.
    if (!tree.immutable("Debug/imm.pdb")) GTEST_SKIP() << "the file system here has no immutable flag";
    ASSERT_TRUE(tree.immutable("imm.obj"));
    ASSERT_TRUE(tree.immutable("Release/sub"));     // nothing inside can go
    ASSERT_TRUE(tree.immutable("Release/frozen"));  // empty, and cannot be removed
    // x.txt has a line though it stays, and the empty folder frozen has none, since only the build
    // output folder above it is named.
    EXPECT_EQ(CleanLines(tree.root()),
              (Lines{Deleting(tree.path("Debug\\imm.pdb")), Deleting(tree.path("Debug\\other.txt")),
                     Removing(tree.path("Debug")), Deleting(tree.path("imm.obj")),
                     Deleting(tree.path("Release\\sub\\x.txt")), Removing(tree.path("Release"))}));
    // other.txt is the one entry that goes: it lies beside an immutable file, but its folder is
    // not immutable.
    EXPECT_EQ(tree.listing(), (Lines{"Debug/", "Debug/imm.pdb", "Release/", "Release/frozen/", "Release/sub/",
                                     "Release/sub/x.txt", "imm.obj"}));
    EXPECT_EQ(tree.read("imm.obj"), "kept");
}

// The folder the user names, in the forms the edit box can hold.
TEST(Win32TopFolderTest, ATrailingBackslashListsTheSameWithoutADoubledOne)
{
    ShellTree tree;
    // Two equal projects, because the first run deletes what the second would have to list.
    MakeProject(tree, "one\\proj");
    MakeProject(tree, "two\\proj");
    Lines plain = CleanLines(tree.path("one\\proj"));
    Lines trailing = CleanLines(tree.path("two\\proj") + "\\");
    // Checked before the loop, so that two empty logs cannot pass as equal and the index stays
    // within both.
    ASSERT_EQ(plain.size(), 11u);
    ASSERT_EQ(trailing.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        std::string expected = plain[i];
        // Turns a line about ...\one\proj\a.obj into the one expected for ...\two\proj\a.obj; both
        // folder names have three letters, but the logs are compared in full.
        expected.replace(expected.find("\\one\\"), 5, "\\two\\");
        EXPECT_EQ(trailing[i], expected);
        EXPECT_EQ(trailing[i].find("\\\\"), std::string::npos) << trailing[i];
    }
    EXPECT_EQ(tree.listing(),
              (Lines{"one/", "one/proj/", "one/proj/B/", "one/proj/B/notes.txt", "one/proj/readme.txt", "two/",
                     "two/proj/", "two/proj/B/", "two/proj/B/notes.txt", "two/proj/readme.txt"}));
}

TEST(Win32TopFolderTest, ARelativeDirectoryGivesAbsolutePathsFromTheCurrentOne)
{
    ShellTree tree;
    const char* const forms[] = {"proj", "proj\\", ".\\proj", "sub\\..\\proj", "v4\\proj"};
    // One project for each form, as a run leaves nothing for the next to delete.
    for (int i = 0; i < 5; ++i) MakeProject(tree, "v" + std::to_string(i) + "\\proj");
    // Gives the form sub\..\proj a real folder to pass through.
    for (int i = 0; i < 5; ++i) tree.folder("v" + std::to_string(i) + "\\sub");
    for (int i = 0; i < 5; ++i) {
        const std::string base = tree.path("v" + std::to_string(i));
        const std::string p = tree.path("v" + std::to_string(i) + "\\proj\\");
        // The last form is relative to the tree's root rather than to the variant's folder.
        InDirectory in(i == 4 ? tree.root() : base);
        Lines lines = CleanLines(forms[i]);
        ASSERT_EQ(lines.size(), 11u) << forms[i];
        EXPECT_EQ(lines.front(), Deleting(p + "a.obj")) << forms[i];
        EXPECT_EQ(lines.back(), Deleting(p + "zz.o")) << forms[i];
        // Index 5 follows a.obj, c.pdb, d.txt, f.obj and g.txt, so the middle of the log is
        // checked along with its ends.
        EXPECT_EQ(lines[5], Removing(p + "B\\Debug")) << forms[i];
    }
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(tree.exists("v" + std::to_string(i) + "\\proj\\a.obj"));
}

TEST(Win32TopFolderTest, AFolderPathWithoutADriveIsTakenOnTheCurrentDrive)
{
    ShellTree tree;
    MakeProject(tree, "proj");
    const std::string full = tree.path("proj");
    // Both cuts below rely on a drive letter and colon: the first three characters are the drive's
    // root, and what follows the first two starts with a backslash.
    ASSERT_EQ(full[1], ':');
    InDirectory in(full.substr(0, 3));
    Lines lines = CleanLines(full.substr(2));  // "\users\...\proj"
    ASSERT_EQ(lines.size(), 11u);
    // The drive missing from the given path is back in the log.
    EXPECT_EQ(lines.front(), Deleting(full + "\\a.obj"));
}

TEST(Win32TopFolderTest, AMissingFolderOrAFileIsReportedOnceAsGiven)
{
    ShellTree tree;
    tree.file("a.obj", "kept");
    tree.file("Debug\\b.obj", "kept");
    for (const std::string& given :
         {tree.path("missing"), tree.path("missing") + "\\", tree.path("missing\\Debug"), tree.path("a.obj"),
          tree.path("a.obj") + "\\", tree.path("a.obj\\Debug"), tree.path("Debug\\b.obj")}) {
        TestRun run(given);
        EXPECT_TRUE(run.Start());
        EXPECT_EQ(run.Lines(), Lines{}) << given;
        EXPECT_EQ(run.Messages(), Lines{NotFound(given)});
    }
    EXPECT_EQ(tree.listing(), (Lines{"Debug/", "Debug/b.obj", "a.obj"}));
}

TEST(Win32TopFolderTest, ATopFolderThatIsALinkIsWalkedWhereItLeads)
{
    // As the user gave it, like any folder path: only links met in a
    // listing are left alone.
    ShellTree tree;
    tree.file("real\\a.obj");
    tree.file("real\\keep.txt");
    tree.shell("ln -s real alias");
    // The log keeps the name the user gave, alias\a.obj, though the file deleted lies in real.
    EXPECT_EQ(CleanLines(tree.path("alias")), Lines{Deleting(tree.path("alias\\a.obj"))});
    // The link itself is still there, and keep.txt shows that the folder behind it was walked by
    // the usual rules, not emptied.
    EXPECT_EQ(tree.listing(), (Lines{"alias -> real", "real/", "real/keep.txt"}));
}
