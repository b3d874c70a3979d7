// The folder walker on real trees: the three folder tables, keep-empty,
// both switches off, build output folders inside others, names, order.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "rules/file_category.h"
#include "temp_tree.h"

namespace {

// One tree that tells every folder rule apart: a Debug inside a Release and
// a Release inside a Debug, build output folders below an ordinary folder,
// and files that only the classifier or only a purge would delete.
// clang-format off
const char* const kTreeFiles[] = {
    "a.obj", "a.cpp",
    "Release/r.cpp", "Release/inner/i.obj", "Release/Debug/z.txt",
    "Debug/d.cpp", "Debug/Release/x.txt",
    "Other/o.obj", "Other/Debug/y.txt",
};
// clang-format on

struct TableCase {
    // Used twice: as what gtest prints for a failing case and as the suffix of the generated
    // test's name. It has to stay unique within the table and hold only letters, digits and
    // underscores.
    const char* name;
    // Values for the three folder switches, in the order the table rows give them; the test copies
    // them into the run's options before it starts.
    BOOL release, debug, keepEmpty;
    // Relative paths; a trailing '/' makes a "Removing directory" line.
    std::vector<std::string> logged;
    // What the tree must list after the run, folders with a trailing '/'. The order in the table
    // is free, because the test sorts it before comparing.
    std::vector<std::string> left;
};

// clang-format off
const TableCase kTables[] = {
    {"BothOn", 1, 1, 0,
     {"a.obj", "Release/r.cpp", "Release/inner/i.obj", "Release/Debug/z.txt", "Release/",
      "Debug/d.cpp", "Debug/Release/x.txt", "Debug/", "Other/o.obj", "Other/Debug/y.txt", "Other/Debug/"},
     {"a.cpp", "Other/"}},
    {"BothOnKeepEmpty", 1, 1, 1,
     {"a.obj", "Release/r.cpp", "Release/inner/i.obj", "Release/Debug/z.txt",
      "Debug/d.cpp", "Debug/Release/x.txt", "Other/o.obj", "Other/Debug/y.txt"},
     {"Debug/", "Other/", "Other/Debug/", "Release/", "a.cpp"}},
    // Debug folders are ordinary: walked, and a Release inside one is purged.
    {"ReleaseOnly", 1, 0, 0,
     {"a.obj", "Release/r.cpp", "Release/inner/i.obj", "Release/Debug/z.txt", "Release/",
      "Debug/Release/x.txt", "Debug/Release/", "Other/o.obj"},
     {"Debug/", "Debug/d.cpp", "Other/", "Other/Debug/", "Other/Debug/y.txt", "a.cpp"}},
    {"ReleaseOnlyKeepEmpty", 1, 0, 1,
     {"a.obj", "Release/r.cpp", "Release/inner/i.obj", "Release/Debug/z.txt",
      "Debug/Release/x.txt", "Other/o.obj"},
     {"Debug/", "Debug/Release/", "Debug/d.cpp", "Other/", "Other/Debug/", "Other/Debug/y.txt",
      "Release/", "a.cpp"}},
    // Release folders are ordinary: walked, and a Debug inside one is purged.
    {"DebugOnly", 0, 1, 0,
     {"a.obj", "Release/inner/i.obj", "Release/Debug/z.txt", "Release/Debug/",
      "Debug/d.cpp", "Debug/Release/x.txt", "Debug/", "Other/o.obj", "Other/Debug/y.txt", "Other/Debug/"},
     {"Other/", "Release/", "Release/inner/", "Release/r.cpp", "a.cpp"}},
    {"DebugOnlyKeepEmpty", 0, 1, 1,
     {"a.obj", "Release/inner/i.obj", "Release/Debug/z.txt",
      "Debug/d.cpp", "Debug/Release/x.txt", "Other/o.obj", "Other/Debug/y.txt"},
     {"Debug/", "Other/", "Other/Debug/", "Release/", "Release/Debug/", "Release/inner/",
      "Release/r.cpp", "a.cpp"}},
    // Every folder is ordinary: the categories apply in the whole tree.
    {"BothOff", 0, 0, 0,
     {"a.obj", "Release/inner/i.obj", "Other/o.obj"},
     {"Debug/", "Debug/Release/", "Debug/Release/x.txt", "Debug/d.cpp", "Other/", "Other/Debug/",
      "Other/Debug/y.txt", "Release/", "Release/Debug/", "Release/Debug/z.txt", "Release/inner/",
      "Release/r.cpp", "a.cpp"}},
    {"BothOffKeepEmpty", 0, 0, 1,
     {"a.obj", "Release/inner/i.obj", "Other/o.obj"},
     {"Debug/", "Debug/Release/", "Debug/Release/x.txt", "Debug/d.cpp", "Other/", "Other/Debug/",
      "Other/Debug/y.txt", "Release/", "Release/Debug/", "Release/Debug/z.txt", "Release/inner/",
      "Release/r.cpp", "a.cpp"}},
};
// clang-format on

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

// Carries one row of the table per test. It has no state of its own, so each row builds its own
// tree and run.
class FolderTableTest : public ::testing::TestWithParam<TableCase> {};

}  // namespace

// Builds the same tree for each row, so differences come only from the switches. A purge covers
// all below the folder where it starts: with both on, Release/Debug gets no removal line, as it
// goes with Release. With only Debug on, Release is walked and Release/Debug gets its own line.
TEST_P(FolderTableTest, CleansTheTreeAsTheTableSays)
{
    const TableCase& c = GetParam();
    TempTree tree;
    for (const char* file : kTreeFiles) tree.file(file);

    TestRun run(tree.root());
    run.options.m_bCleanRelease = c.release;
    run.options.m_bCleanDebug = c.debug;
    run.options.m_bKeepEmptyFolders = c.keepEmpty;
    // A run that does not start ends the test here, since the comparisons below would only report
    // an untouched tree.
    ASSERT_TRUE(run.Start());

    std::vector<std::string> expected;
    // Turns the table's relative entries into full log lines. "Other/Debug/" ends in '/', so it
    // loses that character and becomes the removal of Other/Debug; "a.obj" becomes a deletion.
    for (const std::string& entry : c.logged) {
        if (entry.back() == '/')
            expected.push_back(Removing(tree.path(entry.substr(0, entry.size() - 1))));
        else
            expected.push_back(Deleting(tree.path(entry)));
    }
    EXPECT_TRUE(run.host.messages.empty());
    // Sorted on both sides because the order of siblings depends on how the file system lists
    // them. Duplicates survive sorting, so a line logged twice still fails.
    EXPECT_EQ(Sorted(run.Lines()), Sorted(expected));
    EXPECT_EQ(tree.listing(), Sorted(c.left));
    // Takes the lines as logged, unsorted: the comparison above says nothing about their order.
    ExpectSubtreeBlocks(run.Lines());
}

INSTANTIATE_TEST_SUITE_P(AllSwitches, FolderTableTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// Each folder holds a .txt, which no category deletes, so its deletion shows a purge. The ordinary
// folders also hold a .pdb, whose deletion shows they were walked and not skipped.
TEST(BuildFolderNameTest, OnlyReleaseAndDebugInAnyCaseAreBuildOutputFolders)
{
    TempTree tree;
    // Names differing only in case are separate folders here, so the tree needs a case-sensitive
    // file system.
    const char* buildFolders[] = {"release", "RELEASE", "ReLeAsE", "debug", "DEBUG", "dEbUg", "caf\xc3\xa9/Debug"};
    // The literals are split after "\xa9" because a hex escape takes every hex digit that follows:
    // unsplit, the "Deb" of "Debug" would become part of it.
    const char* ordinary[] = {"Releases",
                              "OldRelease",
                              "Release.bak",
                              "Debug2",
                              "Debug.bak",
                              "xDebug",
                              "Debug ",
                              "Rel",
                              "Dbg",
                              "\xc3\xa9"
                              "Debug",
                              "\xc3\xa9"
                              "Release",
                              "Debug\xc3\xa9"};
    std::vector<std::string> expected, left;
    for (const char* name : buildFolders) {
        tree.file(std::string(name) + "/notes.txt");
        expected.push_back(Deleting(tree.path(std::string(name) + "/notes.txt")));
        expected.push_back(Removing(tree.path(name)));
    }
    for (const char* name : ordinary) {
        std::string folder = name;
        tree.file(folder + "/notes.txt");
        tree.file(folder + "/b.pdb");
        expected.push_back(Deleting(tree.path(folder + "/b.pdb")));
        left.push_back(folder + "/");
        left.push_back(folder + "/notes.txt");
    }
    left.push_back("caf\xc3\xa9/");  // the folder that held the Debug folder above
    // No switch is set here, so the expected lines hold only while a run starts with both folder
    // switches on and keep-empty off.
    EXPECT_EQ(Sorted(CleanLines(tree.root())), Sorted(expected));
    EXPECT_EQ(tree.listing(), Sorted(left));
}

TEST(BuildFolderNameTest, HiddenFoldersAreWalkedLikeAnyOther)
{
    TempTree tree;
    tree.file(".vs/Project/v16/ipch/x.pch");
    // Starts with two dots but is a real folder: a check for the ".." entry by prefix instead of
    // the whole name would pass it by.
    tree.file("..odd/a.obj");
    tree.file(".vs/Debug/b.txt");
    EXPECT_EQ(Sorted(CleanLines(tree.root())),
              Sorted({Deleting(tree.path(".vs/Project/v16/ipch/x.pch")), Deleting(tree.path("..odd/a.obj")),
                      Deleting(tree.path(".vs/Debug/b.txt")), Removing(tree.path(".vs/Debug"))}));
}

// The folder names are matched only below the top. keep.txt therefore stays and a.obj goes by its
// category, while the Release inside is purged along with its .txt.
TEST(BuildFolderNameTest, ATopFolderNamedDebugIsWalkedAndStays)
{
    TempTree tree;
    tree.file("Debug/keep.txt");
    tree.file("Debug/a.obj");
    tree.file("Debug/Release/r.txt");
    std::string top = tree.path("Debug");
    EXPECT_EQ(Sorted(CleanLines(top)),
              Sorted({Deleting(top + "/a.obj"), Deleting(top + "/Release/r.txt"), Removing(top + "/Release")}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/keep.txt"}));
}

TEST(BuildFolderTest, BuildOutputFoldersAreFoundAtAnyDepth)
{
    TempTree tree;
    tree.file("a/b/c/d/Debug/main.exe");
    tree.file("a/b/c/d/keep.h");
    std::string debug = tree.path("a/b/c/d/Debug");
    // Compared unsorted: there is one file to delete, and the folder can only go after it.
    EXPECT_EQ(CleanLines(tree.root()), (std::vector<std::string>{Deleting(debug + "/main.exe"), Removing(debug)}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/d/keep.h"}));
}

TEST(BuildFolderTest, APurgeDeletesEveryFileWhateverItsNameAndTheSwitches)
{
    TempTree tree;
    const char* files[] = {"Debug/.hidden",        "Debug/source.cpp",      "Debug/noext",
                           "Debug/x/y/z/deep.txt", "Debug/Debug/inner.txt", "Debug/Release/inner.txt"};
    for (const char* file : files) tree.file(file);
    TestRun run(tree.root());
    // Each entry holds a pointer to the option member that switches its category. With all of them
    // off, only the purge can account for a deletion.
    for (const FileCategoryInfo& info : kFileCategories) run.options.*(info.option) = 0;
    ASSERT_TRUE(run.Start());
    // One removal line for the whole purge: x/y/z, Debug/Debug and Debug/Release vanish without
    // lines, so six files give seven lines.
    std::vector<std::string> expected{Removing(tree.path("Debug"))};
    for (const char* file : files) expected.push_back(Deleting(tree.path(file)));
    EXPECT_EQ(Sorted(run.Lines()), Sorted(expected));
    EXPECT_TRUE(tree.listing().empty());
    ExpectSubtreeBlocks(run.Lines());
}

// The folder where the purge starts stays, but sub and the Debug within it still go, without a
// removal line.
TEST(BuildFolderTest, KeepEmptySparesOnlyTheBuildOutputFolderItself)
{
    TempTree tree;
    tree.file("Release/sub/Debug/x.obj");
    tree.file("Release/y.txt");
    TestRun run(tree.root());
    run.options.m_bKeepEmptyFolders = 1;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(Sorted(run.Lines()),
              Sorted({Deleting(tree.path("Release/sub/Debug/x.obj")), Deleting(tree.path("Release/y.txt"))}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Release/"}));
}

TEST(BuildFolderTest, AnEmptyBuildOutputFolderIsLoggedAndRemoved)
{
    TempTree tree;
    tree.folder("Debug");
    tree.folder("Release");
    EXPECT_EQ(Sorted(CleanLines(tree.root())), Sorted({Removing(tree.path("Debug")), Removing(tree.path("Release"))}));
    EXPECT_TRUE(tree.listing().empty());
}

TEST(BuildFolderTest, WithKeepEmptyAnEmptyBuildOutputFolderLeavesNoTrace)
{
    TempTree tree;
    tree.folder("Debug");
    TestRun run(tree.root());
    run.options.m_bKeepEmptyFolders = 1;
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.Lines().empty());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/"}));
}

// The folders q and r disappear with the purge unlogged, so two lines remain: the file, then
// Debug.
TEST(WalkOrderTest, ARemovalIsLoggedAfterEverythingInsideIt)
{
    // Folders of one entry each: the listing order cannot vary.
    TempTree tree;
    tree.file("p/Debug/q/r/s.obj");
    std::string debug = tree.path("p/Debug");
    EXPECT_EQ(CleanLines(tree.root()), (std::vector<std::string>{Deleting(debug + "/q/r/s.obj"), Removing(debug)}));
}

TEST(WalkOrderTest, EverySubtreeIsOneBlockOfTheLog)
{
    // Wide enough that an order mixing siblings up would show: each folder
    // holds files and subfolders side by side, build output folders among them.
    TempTree tree;
    for (const char* top : {"alpha", "beta", "gamma"}) {
        for (const char* folder : {"", "/Debug", "/Debug/sub", "/src", "/src/Release", "/src/Release/x"}) {
            std::string base = std::string(top) + folder;
            for (const char* name : {"/1.obj", "/2.pdb", "/3.txt", "/4.exe"}) tree.file(base + name);
        }
    }
    std::vector<std::string> lines = CleanLines(tree.root());
    // per top folder: 3 by-products, Debug 4 + 4 + its removal, src 3, Release 4 + 4 + its removal
    EXPECT_EQ(lines.size(), 3u * (3 + 9 + 3 + 9));
    ExpectSubtreeBlocks(lines);
}
