// tarnwick with several DIRECTORY arguments: each checked before anything
// goes, cleaned in the order given with one summary, one log and one exit
// status, and a folder given twice or inside another given one cleaned once.
#include <gtest/gtest.h>

#include <algorithm>

#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

ProcessOptions At(const std::string& cwd)
{
    ProcessOptions options;
    options.cwd = cwd;
    return options;
}

ProcessResult Tarnwick(std::vector<std::string> args, const std::string& cwd)
{
    TarnwickRun run;
    run.args = std::move(args);
    run.process = At(cwd);
    return RunTarnwick(run);
}

// Three projects side by side, `a` with a subfolder of its own, a link to
// `a`, and a canary outside them all.
void MakeProjects(const TempTree& tree)
{
    tree.file("a/a.obj");
    tree.file("a/sub/s.obj");
    tree.file("a/Debug/x.txt");
    tree.file("a/keep.cpp");
    tree.file("b/b.obj");
    tree.file("b/keep.cpp");
    tree.file("c/c.pdb");
    tree.file("canary.obj");
    tree.link("link-to-a", "a");
}

const std::vector<std::string> kCleaned = {"a/",         "a/keep.cpp", "a/sub/",     "b/",
                                           "b/keep.cpp", "c/",         "canary.obj", "link-to-a"};

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Deleting(const TempTree& tree, const std::string& relative)
{
    return "Deleting file " + tree.path(relative);
}

// a's lines, as its walk meets its entries.
std::vector<std::string> LinesOfA(const TempTree& tree, const std::string& verb = "Deleting file ",
                                  const std::string& folderVerb = "Removing directory ")
{
    return {verb + tree.path("a/a.obj"), verb + tree.path("a/Debug/x.txt"), folderVerb + tree.path("a/Debug"),
            verb + tree.path("a/sub/s.obj")};
}

TEST(DirectoriesTest, EachIsCleanedInTheOrderGivenWithOneSummary)
{
    TempTree tree;
    MakeProjects(tree);
    ProcessResult result = Tarnwick({"--summary", "c", "a", "b"}, tree.root());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0], Deleting(tree, "c/c.pdb"));
    // a's lines, in its walk's own order, between c's and b's.
    EXPECT_EQ(Sorted({lines[1], lines[2], lines[3], lines[4]}), Sorted(LinesOfA(tree)));
    EXPECT_EQ(lines[5], Deleting(tree, "b/b.obj"));
    EXPECT_EQ(tree.listing(), kCleaned);
    // One block, with every folder's files in it.
    EXPECT_EQ(result.err.find("Deleted:"), 0u) << result.err;
    EXPECT_EQ(result.err.find("Deleted:", 1), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("  Total                           5 files"), std::string::npos) << result.err;
}

TEST(DirectoriesTest, OneJsonSummaryAndOneLogFileHoldEveryFolder)
{
    TempTree tree, cwd;
    MakeProjects(tree);
    ProcessResult json = Tarnwick({"--json", "--dry-run", tree.path("b"), tree.path("c")}, cwd.root());
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> objects = SplitLines(json.out);
    ASSERT_EQ(objects.size(), 3u) << json.out;
    EXPECT_NE(objects[0].find("\"path\":\"" + tree.path("b/b.obj") + "\""), std::string::npos) << objects[0];
    EXPECT_NE(objects[1].find("\"path\":\"" + tree.path("c/c.pdb") + "\""), std::string::npos) << objects[1];
    EXPECT_EQ(objects[2].rfind("{\"action\":\"summary\",", 0), 0u) << objects[2];
    EXPECT_NE(objects[2].find("\"files\":{\"count\":2,"), std::string::npos) << objects[2];

    ProcessResult logged = Tarnwick({"--log-file", tree.path("b"), tree.path("c")}, cwd.root());
    EXPECT_EQ(logged.status, 0) << logged.err;
    EXPECT_EQ(cwd.read("Cleaning Log.txt"), Deleting(tree, "b/b.obj") + "\r\n" + Deleting(tree, "c/c.pdb") + "\r\n");
}

TEST(DirectoriesTest, AFolderGivenAgainInAnotherSpellingIsCleanedOnce)
{
    TempTree tree;
    MakeProjects(tree);
    ProcessResult result = Tarnwick({"--dry-run", "a", "./a/", "link-to-a", tree.path("a"), "b/../a"}, tree.root());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Sorted(SplitLines(result.out)), Sorted(LinesOfA(tree, "Would delete file ", "Would remove directory ")));
    EXPECT_EQ(result.err, "tarnwick: './a/' is the same folder as 'a': cleaned once\n"
                          "tarnwick: 'link-to-a' is the same folder as 'a': cleaned once\n"
                          "tarnwick: '" +
                              tree.path("a") +
                              "' is the same folder as 'a': cleaned once\n"
                              "tarnwick: 'b/../a' is the same folder as 'a': cleaned once\n");
}

TEST(DirectoriesTest, AFolderInsideAnotherGivenIsCleanedWithIt)
{
    // Before the outer folder or after it: cleaned once, by the outer one,
    // where the outer one stands.
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"a", "b", "a/sub"}, std::vector<std::string>{"a/sub", "b", "a"}}) {
        TempTree tree;
        MakeProjects(tree);
        ProcessResult result = Tarnwick(order, tree.root());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "tarnwick: 'a/sub' lies inside 'a': cleaned with it\n");
        std::vector<std::string> expected = LinesOfA(tree);
        if (order[0] == "a")
            expected.push_back(Deleting(tree, "b/b.obj"));
        else
            expected.insert(expected.begin(), Deleting(tree, "b/b.obj"));
        std::vector<std::string> lines = SplitLines(result.out);
        ASSERT_EQ(lines.size(), expected.size()) << result.out;
        // Each folder's lines together, in the order of the folders.
        const std::size_t aFrom = order[0] == "a" ? 0 : 1;
        std::vector<std::string> ofA(lines.begin() + static_cast<std::ptrdiff_t>(aFrom),
                                     lines.begin() + static_cast<std::ptrdiff_t>(aFrom + 4));
        EXPECT_EQ(Sorted(ofA), Sorted(LinesOfA(tree)));
        EXPECT_EQ(lines[aFrom == 0 ? 4 : 0], Deleting(tree, "b/b.obj"));
        EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a/", "a/keep.cpp", "a/sub/", "b/", "b/keep.cpp", "c/",
                                                            "c/c.pdb", "canary.obj", "link-to-a"}));
    }
}

// A folder its owner marked is never entered, DIRECTORY itself too: the
// run says so instead of doing nothing there in silence, and cleans the
// others (a link to it is that folder again; a folder inside it, which
// its walk never reaches, is cleaned on its own, as if given alone).
TEST(DirectoriesTest, AMarkedFolderIsNamedAndLeftAlone)
{
    TempTree tree;
    MakeProjects(tree);
    tree.file("a/.tarnwick-keep");
    ProcessResult result = Tarnwick({"a", "b", "link-to-a", "a/sub"}, tree.root());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Deleting(tree, "b/b.obj") + "\n" + Deleting(tree, "a/sub/s.obj") + "\n");
    EXPECT_EQ(result.err, "tarnwick: 'link-to-a' is the same folder as 'a': cleaned once\n"
                          "tarnwick: not entering 'a': it holds .tarnwick-keep\n");
    EXPECT_TRUE(tree.exists("a/a.obj"));
    EXPECT_FALSE(tree.exists("a/sub/s.obj"));
}

// A DIRECTORY inside another that the outer one's walk keeps (behind a
// .tarnwick-keep, in a package folder, excluded) is no part of that walk:
// it is cleaned on its own, where it was given, as it would be alone;
// what the outer walk keeps around it stays.
TEST(DirectoriesTest, OneInsideWhatAnotherKeepsIsCleanedOnItsOwn)
{
    struct Case {
        const char* name;
        const char* keeper;  // made in the tree, or "" for none
        std::vector<std::string> flags;
        const char* inner;
        bool keepsBeside;  // what lies beside it is kept by the outer walk too
    };
    // clang-format off
    const Case cases[] = {
        {"marked on the way", "a/mid/.tarnwick-keep", {}, "a/mid/in", true},
        {"in node_modules", "", {}, "a/node_modules/in", true},
        {"in vcpkg_installed", "", {}, "a/vcpkg_installed/in", true},
        {"excluded", "", {"--exclude", "ex"}, "a/ex/in", true},
        {"excluded itself", "", {"--exclude", "ex/in"}, "a/ex/in", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.file("a/a.obj");
        tree.file(std::string(c.inner) + "/i.obj");
        tree.file(std::string(c.inner) + "/../beside.obj");
        if (*c.keeper != '\0') tree.file(c.keeper);
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {"a", c.inner});
        ProcessResult result = Tarnwick(args, tree.root());
        EXPECT_EQ(result.status, 0) << result.err;
        // The outer walk's lines, then the inner one's, once.
        std::vector<std::string> lines = SplitLines(result.out);
        ASSERT_EQ(lines.size(), c.keepsBeside ? 2u : 3u) << result.out;
        EXPECT_EQ(lines.back(), Deleting(tree, std::string(c.inner) + "/i.obj"));
        EXPECT_NE(std::find(lines.begin(), lines.end(), Deleting(tree, "a/a.obj")), lines.end()) << result.out;
        EXPECT_EQ(result.err.find("lies inside"), std::string::npos) << result.err;
        EXPECT_EQ(tree.exists(std::string(c.inner) + "/../beside.obj"), c.keepsBeside);
        EXPECT_FALSE(tree.exists(std::string(c.inner) + "/i.obj"));
    }
}

// One inside another, marked by its owner: named as it would be alone,
// where the outer walk would pass it over without a word.
TEST(DirectoriesTest, AMarkedOneInsideAnotherIsNamedAsAlone)
{
    TempTree tree;
    tree.file("a/a.obj");
    tree.file("a/in/.tarnwick-keep");
    tree.file("a/in/i.obj");
    ProcessResult result = Tarnwick({"a", "a/in"}, tree.root());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Deleting(tree, "a/a.obj") + "\n");
    EXPECT_EQ(result.err, "tarnwick: not entering 'a/in': it holds .tarnwick-keep\n");
    EXPECT_TRUE(tree.exists("a/in/i.obj"));
}

TEST(DirectoriesTest, OneThatCannotBeListedStopsTheRunBeforeAnythingGoes)
{
    TempTree tree;
    MakeProjects(tree);
    const std::vector<std::string> before = tree.listing();
    ProcessResult result = Tarnwick({"--summary", "a", "missing", "c/c.pdb", "b"}, tree.root());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarnwick: cannot list folder missing: No such file or directory\n"
                          "tarnwick: cannot list folder c/c.pdb: Not a directory\n"
                          "tarnwick: nothing was deleted\n");
    EXPECT_EQ(tree.listing(), before);
}

TEST(DirectoriesTest, TheRootAmongThemIsRefusedBeforeAnythingGoes)
{
    TempTree tree;
    MakeProjects(tree);
    tree.link("root", "/");
    const std::vector<std::string> before = tree.listing();
    for (const std::string& root : {std::string("/"), std::string("root"), tree.path("a/../../../../../..")}) {
        ProcessResult result = Tarnwick({"a", "b", root}, tree.root());
        EXPECT_EQ(result.status, 2) << root;
        EXPECT_EQ(result.out, "") << root;
        EXPECT_EQ(result.err, "tarnwick: refusing to clean '" + root + "': it is the file system root\n") << root;
        EXPECT_EQ(tree.listing(), before) << root;
    }
    ProcessResult records = Tarnwick({"a", "b/.git"}, tree.root());
    EXPECT_EQ(records.status, 2);
    EXPECT_EQ(records.err, "tarnwick: refusing to clean 'b/.git': it is inside a version-control system's records\n");
    EXPECT_EQ(tree.listing(), before);
}

TEST(DirectoriesTest, OneJobAndEightGiveTheSameRun)
{
    std::string out[2], err[2], log[2];
    std::vector<std::string> left[2];
    const char* jobs[] = {"1", "8"};
    for (int i = 0; i < 2; ++i) {
        TempTree tree, cwd;
        for (int p = 0; p < 6; ++p) {
            const std::string project = "p" + std::to_string(p) + "/";
            for (int f = 0; f < 50; ++f) tree.file(project + "src/f" + std::to_string(f) + ".obj", "o");
            tree.file(project + "Debug/game.exe", "exe");
            tree.file(project + "main.cpp");
        }
        ProcessResult result = Tarnwick({"--jobs", jobs[i], "--summary", "--log-file", tree.path("p3"), tree.path("p0"),
                                         tree.path("p5/src"), tree.path("p5"), tree.path("p1")},
                                        cwd.root());
        EXPECT_EQ(result.status, 0) << result.err;
        // The same text with either temporary folder.
        out[i] = result.out;
        err[i] = result.err;
        log[i] = cwd.read("Cleaning Log.txt");
        for (std::string* text : {&out[i], &err[i], &log[i]}) {
            for (std::size_t at = text->find(tree.root()); at != std::string::npos; at = text->find(tree.root()))
                text->replace(at, tree.root().size(), "<ROOT>");
        }
        left[i] = tree.listing();
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(err[0], err[1]);
    EXPECT_EQ(log[0], log[1]);
    EXPECT_EQ(left[0], left[1]);
    EXPECT_EQ(SplitLines(out[0]).size(), 4u * 52u);
}

TEST(DirectoriesTest, EachKeepsTheExcludesThatLieInsideIt)
{
    TempTree tree;
    MakeProjects(tree);
    // An absolute pattern belongs to the folder it lies in; a relative one
    // to every folder; one outside them all is refused.
    ProcessResult result = Tarnwick({"--exclude", tree.path("a/sub"), "--exclude", "*.pdb", "a", "b", "c"},
                                    tree.root());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(tree.exists("a/sub/s.obj"));
    EXPECT_TRUE(tree.exists("c/c.pdb"));
    EXPECT_FALSE(tree.exists("b/b.obj"));
    ProcessResult outside = Tarnwick({"--exclude", tree.path("canary.obj"), "a", "b"}, tree.root());
    EXPECT_EQ(outside.status, 2);
    EXPECT_EQ(outside.err, "tarnwick: --exclude '" + tree.path("canary.obj") +
                               "' can never match: it lies outside every DIRECTORY\n");
    ProcessResult nothing = Tarnwick({"--exclude", "*.pdb", "a", "b"}, tree.root());
    EXPECT_EQ(nothing.err, "tarnwick: --exclude '*.pdb' matched nothing\n");
}

}  // namespace

namespace {

TEST(DirectoriesTest, APathPatternStillKeepsBelowAFolderFoldedIntoAnother)
{
    // Alone, `a/sub` would keep sub/keep/k.obj by "keep/**": folded into
    // `a`, whose walk matches from `a`, it must keep it still.
    TempTree tree;
    tree.file("a/keep/k.obj");
    tree.file("a/sub/keep/k.obj");
    tree.file("a/sub/x.obj");
    ProcessResult result = Tarnwick({"--exclude", "keep/**", "a", "a/sub"}, tree.root());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Deleting(tree, "a/sub/x.obj") + "\n");
    EXPECT_EQ(result.err, "tarnwick: 'a/sub' lies inside 'a': cleaned with it\n");
}

}  // namespace
