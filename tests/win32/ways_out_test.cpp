// Ways in which a walk that follows the Win32 listing literally would act
// outside the chosen tree under Wine: folder links, file links, names that
// read as paths or as devices, and paths too long for the ANSI calls. Each
// case keeps canary files outside the walked tree that must survive.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "linux_side.h"
#include "wine_engine_run.h"

namespace {

using Lines = std::vector<std::string>;

class WaysOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outside.file("a.obj", "precious");
        outside.file("notes.txt", "precious");
        outside.file("real.dll", "precious");
        outside.file("Debug\\b.pdb", "precious");
        outside.folder("empty");  // RemoveDirectoryA through a link would remove it
        outsideBefore = outside.listing();
    }

    void TearDown() override
    {
        EXPECT_EQ(outside.listing(), outsideBefore) << "something outside the tree changed";
        for (const char* file : {"a.obj", "notes.txt", "real.dll", "Debug\\b.pdb"})
            EXPECT_EQ(outside.read(file), "precious") << file;
    }

    // A Linux link at `relative` (Linux separators) to `target` below `outside`.
    void LinkOut(const std::string& relative, const std::string& target) const
    {
        tree.shell("mkdir -p \"$(dirname " + Quoted(relative) + ")\"\nln -s " + Quoted(outside.unix(target)) + " " +
                   Quoted(relative));
    }

    std::string Out(const std::string& target) const { return outside.unix(target); }

    ShellTree tree;
    ShellTree outside;
    Lines outsideBefore;
};

Lines Without(Lines lines, const Lines& gone)
{
    for (const std::string& entry : gone) lines.erase(std::remove(lines.begin(), lines.end(), entry), lines.end());
    return lines;
}

}  // namespace

TEST_F(WaysOutTest, FolderLinksAreNeitherWalkedPurgedNorRemoved)
{
    LinkOut("Debug", "empty");
    LinkOut("src/Release", "empty");
    LinkOut("src/tools", "");  // an ordinary name, leading to files that match
    tree.file("Release\\real.obj");
    LinkOut("Release/out", "Debug");
    LinkOut("Release/sub/gone", "empty");
    EXPECT_EQ(CleanLines(tree.root()),
              (Lines{Deleting(tree.path("Release\\real.obj")), Removing(tree.path("Release"))}));
    EXPECT_EQ(tree.listing(), (Lines{"Debug -> " + Out("empty"), "Release/", "Release/out -> " + Out("Debug"),
                                     "Release/sub/", "Release/sub/gone -> " + Out("empty"), "src/",
                                     "src/Release -> " + Out("empty"), "src/tools -> " + Out("")}));
}

TEST_F(WaysOutTest, FileLinksAreLeftAloneWithoutALine)
{
    // Under Wine a link to a file lists as a plain file, and deleting it
    // deletes its target.
    LinkOut("lib.dll", "real.dll");
    LinkOut("notes.obj", "notes.txt");
    LinkOut("Debug/a.obj", "a.obj");
    LinkOut("Debug/sub/x.txt", "notes.txt");
    tree.file("Debug\\plain.txt");
    EXPECT_EQ(CleanLines(tree.root()), (Lines{Deleting(tree.path("Debug\\plain.txt")), Removing(tree.path("Debug"))}));
    EXPECT_EQ(tree.listing(),
              (Lines{"Debug/", "Debug/a.obj -> " + Out("a.obj"), "Debug/sub/", "Debug/sub/x.txt -> " + Out("notes.txt"),
                     "lib.dll -> " + Out("real.dll"), "notes.obj -> " + Out("notes.txt")}));
}

TEST_F(WaysOutTest, NamesHoldingBackslashesAreNotPathsIntoTheParents)
{
    // Joined to their folder with '\', these Linux names lead above the
    // walked folder a\top, to victim.obj and to a\Debug. The fullwidth
    // solidi (U+FF3C, U+FF0F) reach the ANSI side as '\' and '/'.
    tree.file("victim.obj", "precious");
    tree.file("a\\Debug\\y.pdb", "precious");
    tree.file("a\\top\\Debug\\a.obj");
    tree.shell("cd a/top && mkdir sub\n"
               "touch '..\\..\\victim.obj' 'sub/..\\..\\..\\victim.obj' 'Debug/..\\..\\..\\victim.obj'\n"
               "touch \"sub/$(printf '..\\357\\274\\274..\\357\\274\\274..\\357\\274\\274victim.obj')\"\n"
               "touch \"Debug/$(printf '..\\357\\274\\217..\\357\\274\\217..\\357\\274\\217victim.obj')\"\n"
               "mkdir -p '..\\..' 'sub/..\\..\\Debug'\n"
               "touch '..\\../x.obj' 'sub/..\\..\\Debug/z.obj'");
    Lines before = tree.listing();
    EXPECT_EQ(CleanLines(tree.path("a\\top")),
              (Lines{Deleting(tree.path("a\\top\\Debug\\a.obj")), Removing(tree.path("a\\top\\Debug"))}));
    EXPECT_EQ(tree.listing(), Without(before, {"a/top/Debug/a.obj"}));
    EXPECT_EQ(tree.read("victim.obj"), "precious");
    EXPECT_EQ(tree.read("a\\Debug\\y.pdb"), "precious");
}

TEST_F(WaysOutTest, NamesWindowsCannotHoldAreLeftAloneWithoutALine)
{
    // Each name as a file in a walked folder and in a purged one, and as a
    // walked folder holding a file that matches. A name ending in a dot or
    // a blank is acted on under the stripped name: its siblings here are a
    // plain file that must stay and links that lead outside.
    const std::string names =
        "'a:b.obj' 'a*.obj' 'a?.obj' 'a\".obj' 'a<.obj' 'a>.obj' 'a|.obj' 'keep.txt.' 'keep.txt ' 'x.obj.' "
        "'x.obj ' \"$(printf 'tab\\t.obj')\" \"$(printf 'c\\001.obj')\"";
    tree.file("walked\\keep.txt", "kept");
    tree.file("Debug\\valid.txt");
    // clang-format off
    tree.shell("for name in " + names + "; do\n"
               "  touch \"walked/$name\" \"Debug/$name\"\n"
               "  mkdir \"walked/dir-$name\" && touch \"walked/dir-$name/a.obj\"\n"
               "done\n"
               "for name in 'Debug.' 'Debug ' 'Release..' 'lib.' 'lib '; do\n"
               "  mkdir \"walked/$name\" && touch \"walked/$name/a.obj\"\n"
               "done\n"
               "ln -s " + Quoted(Out("notes.txt")) + " Debug/link.txt\n"
               "touch 'Debug/link.txt.' 'Debug/link.txt  '\n"
               "ln -s " + Quoted(Out("Debug")) + " walked/lib\n");
    // clang-format on
    Lines before = tree.listing();
    TestRun run(tree.root());
    EXPECT_TRUE(run.Start());
    EXPECT_EQ(run.Messages(), Lines{});
    EXPECT_EQ(run.Lines(), (Lines{Deleting(tree.path("Debug\\valid.txt")), Removing(tree.path("Debug"))}));
    EXPECT_EQ(tree.listing(), Without(before, {"Debug/valid.txt"}));
    EXPECT_EQ(tree.read("walked\\keep.txt"), "kept");
}

// Characters that code page 1252 cannot hold would reach the ANSI side as
// '?' or as a look-alike ("x．obj" as x.obj, "Ďebug" as Debug, "ｃｏｎ.obj"
// as con.obj), so a name could read as its sibling's: here the siblings
// are links that lead outside. Such names are passed over.
TEST_F(WaysOutTest, NamesTheCodePageCannotHoldLeadNowhereElse)
{
    tree.file("Debug\\valid.txt");
    // clang-format off
    tree.shell("mkdir w\n"
               "touch \"w/x$(printf '\\357\\274\\216')obj\" \"Debug/$(printf '\\304\\201').txt\"\n"
               "touch \"w/$(printf '\\357\\275\\203\\357\\275\\217\\357\\275\\216').obj\" "
               "\"w/$(printf '\\346\\274\\242\\345\\255\\227').obj\"\n"
               "mkdir \"w/$(printf '\\304\\216')ebug\" && touch \"w/$(printf '\\304\\216')ebug/a.obj\"\n"
               "ln -s " + Quoted(Out("a.obj")) + " w/x.obj\n"
               "ln -s " + Quoted(Out("notes.txt")) + " Debug/a.txt\n"
               "ln -s " + Quoted(Out("Debug")) + " w/Debug");
    // clang-format on
    Lines before = tree.listing();
    TestRun run(tree.root());
    EXPECT_TRUE(run.Start());
    EXPECT_EQ(run.Messages(), Lines{});
    // No name is read as a look-alike: "Ďebug" is no build output folder
    // and, like every name the code page cannot spell exactly, is passed over.
    Lines lines = run.Lines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{Deleting(tree.path("Debug\\valid.txt")), Removing(tree.path("Debug"))}));
    EXPECT_EQ(tree.listing(), Without(before, {"Debug/valid.txt"}));
}

// Win32 reads CON, PRN, AUX, NUL, COMn and LPTn as devices, with any
// extension, and Wine maps COMn to a Linux file through its prefix: a
// deletion of "…\com9.obj" unlinks whatever com9 stands for. Here com9
// stands for a canary outside the tree.
TEST_F(WaysOutTest, NamesOfDevicesAreLeftAloneWithoutALine)
{
    const std::string drive = UnixPath("C:\\");  // ".../dosdevices/c:/"
    const std::string devices = drive.substr(0, drive.rfind("/c:"));
    ASSERT_EQ(devices.substr(devices.size() - 11), "/dosdevices");
    outside.file("device.obj", "precious");
    outsideBefore = outside.listing();
    const std::string com9 = Quoted(devices + "/com9");
    // A mapping that leads nowhere is what an interrupted run leaves behind.
    RunShell("if [ -L " + com9 + " ] && [ ! -e " + com9 + " ]; then rm " + com9 + "; fi");
    if (RunShell("if [ -e " + com9 + " ] || [ -L " + com9 + " ]; then echo taken; fi") == "taken\n")
        GTEST_SKIP() << "com9 already stands for something in this prefix";
    RunShell("ln -s " + Quoted(Out("device.obj")) + " " + com9);
    struct Unmap {
        std::string link;
        ~Unmap() { RunShell("rm -f " + link); }
    } unmap{com9};

    tree.file("Debug\\valid.txt");
    tree.shell("mkdir walked\n"
               "for name in com9.obj COM9 'com9 .pdb' Com9.tar.gz com9.; do\n"
               "  touch \"walked/$name\" \"Debug/$name\"\n"
               "done\n"
               "mkdir walked/cOm9.dir Debug/com9.d && touch walked/cOm9.dir/a.obj Debug/com9.d/b.obj");
    Lines before = tree.listing();
    TestRun run(tree.root());
    EXPECT_TRUE(run.Start());
    EXPECT_EQ(run.Messages(), Lines{});
    EXPECT_EQ(run.Lines(), (Lines{Deleting(tree.path("Debug\\valid.txt")), Removing(tree.path("Debug"))}));
    EXPECT_EQ(tree.listing(), Without(before, {"Debug/valid.txt"}));
    EXPECT_EQ(outside.read("device.obj"), "precious");
}

namespace {
// A relative folder below `tree` whose full Windows path is exactly `length` characters.
std::string FolderOfLength(const ShellTree& tree, std::size_t length)
{
    std::string relative;
    std::size_t full = tree.root().size();
    while (full < length) {
        std::size_t name = std::min<std::size_t>(100, length - full - 1);
        if (length - full - 1 - name == 1) --name;  // never leave room for a name of nothing
        relative += (relative.empty() ? "" : "\\") + std::string(name, 'd');
        full += 1 + name;
    }
    EXPECT_EQ(tree.path(relative).size(), length);
    return relative;
}

std::string LinuxRelative(std::string windows)
{
    std::replace(windows.begin(), windows.end(), '\\', '/');
    return windows;
}
}  // namespace

// From 261 characters on every ANSI call fails. Cut to 259 or 260
// characters such a path would name the shorter sibling (keep.txt, with
// Wine stripping the trailing dot) or the folders Deb and Debu. Entries
// are acted on by their names relative to their folder, so the long one
// goes and no sibling is named; a folder whose pattern is too long to
// list is reported, or in a build output folder stays.
TEST_F(WaysOutTest, APathTooLongForTheAnsiCallsFailsWithoutNamingASibling)
{
    const std::string files = FolderOfLength(tree, 250);
    const std::string folders = FolderOfLength(tree, 255);
    // clang-format off
    tree.shell("mkdir -p " + Quoted(LinuxRelative(files)) + " " + Quoted(LinuxRelative(folders)) + "\n"
               "(cd " + Quoted(LinuxRelative(files)) + " && echo kept > keep.txt && echo kept > keep.txt.obj)\n"
               "(cd " + Quoted(LinuxRelative(folders)) + " && mkdir Deb Debu Debug && touch Debug/x.obj)");
    // clang-format on
    ASSERT_EQ(tree.path(files + "\\keep.txt").size(), 259u);
    ASSERT_EQ(tree.path(folders + "\\Debug").size(), 261u);
    Lines before = tree.listing();
    TestRun run(tree.root());
    EXPECT_TRUE(run.Start());
    // Deb and Debu can be named but not listed: their search patterns are too long.
    EXPECT_EQ(run.Messages(), (Lines{NotFound(tree.path(folders + "\\Deb")), NotFound(tree.path(folders + "\\Debu"))}));
    EXPECT_EQ(run.Lines(),
              (Lines{Deleting(tree.path(files + "\\keep.txt.obj")), Removing(tree.path(folders + "\\Debug"))}));
    // Where every removal is the close of a handle, the entry must first be
    // shown where the listing found it, and Wine gives no final path
    // beyond MAX_PATH characters: the long one is then refused too.
    if (TestedRemoval() == Win32FileSystem::Removal::ByHandleClose)
        EXPECT_EQ(tree.listing(), before);
    else
        EXPECT_EQ(tree.listing(), Without(before, {LinuxRelative(files) + "/keep.txt.obj"}));
    EXPECT_EQ(tree.read(files + "\\keep.txt"), "kept\n");
}
