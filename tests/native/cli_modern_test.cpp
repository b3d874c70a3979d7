// tarnwick with --modern, --also, --output-folder and --exclude on real
// solution trees made here: exactly what goes and what stays, case by case
// (the table of modern_trees.h, which the Wine tests run too).
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "modern_trees.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

void MakeTree(const TempTree& tree, const std::string& layout)
{
    for (const TreeEntry& entry : TreeLayout(layout)) {
        if (entry.path.back() == '/') {
            tree.folder(entry.path);
            continue;
        }
        std::string text = entry.text;
        for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;)
            text.replace(at, 6, CMakePath(tree.root()));
        tree.file(entry.path, text);
    }
}

// What was in `before` and is not in `after`.
std::vector<std::string> Gone(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    return gone;
}

std::vector<std::string> SortedCopy(std::vector<std::string> entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

class ModernTreeTest : public ::testing::TestWithParam<ModernCase> {};

}  // namespace

void PrintTo(const ModernCase& c, std::ostream* out) { *out << c.name; }

TEST_P(ModernTreeTest, ExactlyTheByProductsGo)
{
    const ModernCase& c = GetParam();
    TempTree tree, outside;
    outside.file("Debug/canary.obj");
    MakeTree(tree, c.layout);
    const std::vector<std::string> before = tree.listing();
    std::vector<std::string> args = c.flags;
    args.push_back(tree.root());
    ProcessResult result = RunTarnwick(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Gone(before, tree.listing()), SortedCopy(c.gone));
    if (c.errHolds)
        EXPECT_NE(result.err.find(c.errHolds), std::string::npos) << result.err;
    else
        EXPECT_EQ(result.err, "");
    EXPECT_TRUE(outside.exists("Debug/canary.obj"));
}

// A preview lists the same lines a real run then carries out, and changes nothing.
TEST_P(ModernTreeTest, APreviewListsWhatTheRunDoes)
{
    const ModernCase& c = GetParam();
    TempTree tree;
    MakeTree(tree, c.layout);
    const std::vector<std::string> before = tree.listing();
    std::vector<std::string> args = c.flags;
    args.insert(args.begin(), "-n");
    args.push_back(tree.root());
    ProcessResult preview = RunTarnwick(args);
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(tree.listing(), before);
    args.erase(args.begin());
    ProcessResult run = RunTarnwick(args);
    std::string expected = preview.out;
    for (auto [from, to] : {std::pair<std::string, std::string>{"Would delete file ", "Deleting file "},
                            {"Would remove directory ", "Removing directory "}})
        for (std::size_t at = 0; (at = expected.find(from, at)) != std::string::npos; at += to.size())
            expected.replace(at, from.size(), to);
    EXPECT_EQ(run.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Trees, ModernTreeTest, ::testing::ValuesIn(ModernCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModernFlagsTest, AlsoNeedsModernAndAKnownKind)
{
    TempTree tree;
    tree.file("a.obj");
    for (auto [args, message] : std::vector<
             std::pair<std::vector<std::string>, std::string>>{{{"--also", "pgo"}, "option --also needs --modern"},
                                                               {{"--modern", "--also", "everything"},
                                                                "unknown kind 'everything' (see the manual page)"},
                                                               {{"--modern", "--also"}, "option '--also' needs a KIND"},
                                                               {{"--exclude"}, "option '--exclude' needs a PATTERN"}}) {
        args.insert(args.begin(), tree.root());
        ProcessResult result = RunTarnwick(args);
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_EQ(result.err, "tarnwick: " + message + " (try 'tarnwick --help')\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(tree.exists("a.obj"));
}

// Each file counted once, under the rule it went by; folders taken whole
// counted with their rule, the build output folders as before.
TEST(ModernFlagsTest, TheSummaryAndTheJsonGroupByRule)
{
    TempTree tree;
    MakeTree(tree, "intdir");
    tree.file("x64/Debug/a.exe", "12345");
    tree.file("ipch/x/y.ipch", "123");
    ProcessResult result = RunTarnwick({"-n", "--summary", "--modern", tree.root()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Would delete (dry run, nothing was changed):\n"
                          "  Output files                    1 file           1 B\n"
                          "  Intermediate files              1 file           1 B\n"
                          "  Build tracking files            3 files          3 B, 1 folder\n"
                          "  Generated by the build          4 files          4 B\n"
                          "  IntelliSense PCH (ipch)         1 file           3 B, 2 folders\n"
                          "  Platform folders                1 folder\n"
                          "  In build output folders         1 file           5 B\n"
                          "  Build output folders            1 folder\n"
                          "  Total                          11 files         17 B (17 bytes)\n");
    ProcessResult json = RunTarnwick({"-n", "--json", "--modern", tree.root()});
    EXPECT_NE(json.out.find("{\"action\":\"delete\",\"path\":\"" + tree.path("App/obj/App.res") +
                            "\",\"category\":\"generated\",\"bytes\":1,"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"action\":\"remove\",\"path\":\"" + tree.path("x64") +
                            "\",\"files\":0,\"rule\":\"platform-folders\","),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"rules\":{\"tracking\":{\"count\":3,\"bytes\":3,\"folders\":1},"), std::string::npos);
    EXPECT_NE(json.out.find("\"ipch\":{\"count\":1,\"bytes\":3,\"folders\":2},"), std::string::npos);
    EXPECT_NE(json.out.find("\"in_use\":[],"), std::string::npos);
}

// With --modern a folder is looked at through a second listing before it
// is entered; with no descriptor left for that look, the folder is named
// and not entered, since it could hold the IDE's open database or a
// .tarnwick-keep. Tried at every limit from too few descriptors for
// anything to more than enough.
TEST(ModernFlagsTest, AFolderThatCannotBeLookedAtFirstIsNotEntered)
{
    for (int limit = 4; limit <= 10; ++limit) {
        TempTree tree;
        for (const char* file : {"a.obj", "m/.tarnwick-keep", "m/a.obj", "m/n/a.obj"}) tree.file(file);
        const std::string nofile = "--nofile=" + std::to_string(limit);
        ProcessResult result = RunProcess({"prlimit", nofile, TarnwickPath(), "--modern", tree.root()});
        EXPECT_TRUE(tree.exists("m/a.obj")) << limit;
        EXPECT_TRUE(tree.exists("m/n/a.obj")) << limit;
        EXPECT_EQ(result.status == 0, result.err.empty()) << limit << result.err;
        if (result.status == 0) {
            EXPECT_FALSE(tree.exists("a.obj")) << limit;
        }
    }
}

// In trash mode a build output folder holding what is kept cannot go
// whole: it stays, and the rest goes to the trash, a subfolder holding
// nothing kept whole. What went can be found in the trash.
TEST(ModernFlagsTest, TheTrashTakesAroundWhatIsKept)
{
    TempTree tree, data;
    MakeTree(tree, "never");
    const std::vector<std::string> before = tree.listing();
    TarnwickRun run;
    run.args = {"--trash", "--modern", tree.root()};
    run.env = {"XDG_DATA_HOME=" + data.root()};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Gone(before, tree.listing()),
              (std::vector<std::string>{"Release/app.obj", "Release/sub/", "Release/sub/App.iobj", "ipch/a.ipch"}));
    for (const char* entry : {"Trash/files/app.obj", "Trash/files/sub/App.iobj", "Trash/files/a.ipch"})
        EXPECT_TRUE(data.exists(entry)) << entry;
}

// Whether an IDE has the solution open cannot be told when .vs cannot be
// listed: its caches stay as if it had.
TEST(ModernFlagsTest, AnUnreadableVsFolderKeepsTheSolutionsCaches)
{
    TempTree tree;
    for (const char* file : {"App.sln", "App.sdf", "ipch/b.ipch", ".vs/App/v17/Browse.VC.db", "x.iobj"})
        tree.file(file);
    tree.chmod(".vs", 0);
    TarnwickRun run;
    run.args = {"--modern", "--summary", tree.root()};
    run.unprivileged = true;
    ProcessResult result = RunTarnwick(run);
    tree.chmod(".vs", 0755);
    EXPECT_EQ(result.status, 1) << result.err;  // .vs itself could not be listed
    EXPECT_EQ(result.out, "Deleting file " + tree.path("x.iobj") + "\n");
    EXPECT_NE(result.err.find("  in use: solution App\n"), std::string::npos) << result.err;
    for (const char* file : {"App.sdf", "ipch/b.ipch", ".vs/App/v17/Browse.VC.db"}) EXPECT_TRUE(tree.exists(file));
}

// A CMake build tree chosen as DIRECTORY loses what CMake made there to
// --also cmake; the sources fetched into it stay, and so does the folder
// chosen, as always.
TEST(ModernFlagsTest, ABuildTreeChosenItselfIsEmptied)
{
    TempTree tree;
    MakeTree(tree, "cmake-out");
    ProcessResult result = RunTarnwick({"--modern", "--also", "cmake", tree.path("ninja")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(tree.exists("ninja"));
    EXPECT_FALSE(tree.exists("ninja/CMakeCache.txt"));
    EXPECT_FALSE(tree.exists("ninja/CMakeFiles"));
    result = RunTarnwick({"--modern", "--also", "cmake", tree.path("build")});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> left;
    for (const std::string& entry : tree.listing())
        if (entry.rfind("build/", 0) == 0) left.push_back(entry);
    EXPECT_EQ(left, (std::vector<std::string>{"build/", "build/_deps/", "build/_deps/fmt-src/",
                                              "build/_deps/fmt-src/CMakeLists.txt", "build/_deps/fmt-src/fmt.manifest",
                                              "build/generated/"}));
}

// On POSIX a name is its bytes: --output-folder names exactly one spelling.
TEST(ModernFlagsTest, AnOutputFolderNameIsExact)
{
    TempTree tree;
    for (const char* file : {"App/obj/notes.txt", "App/OBJ/notes.txt", "App/obj2/notes.txt"}) tree.file(file);
    ProcessResult result = RunTarnwick({"--output-folder", "obj", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tree.listing(),
              (std::vector<std::string>{"App/", "App/OBJ/", "App/OBJ/notes.txt", "App/obj2/", "App/obj2/notes.txt"}));
}
