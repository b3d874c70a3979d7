// tarnwick --exclude with the patterns a user writes that name no path
// below DIRECTORY: an absolute path inside DIRECTORY is taken as the path
// below it, every pattern that could never match is refused before
// anything goes, and one that matched nothing in a run is named after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

// A project `game` with an output folder and a file to delete in a
// subfolder, beside `other` outside it and `alias`, a link to it.
void MakeGame(const TempTree& tree)
{
    tree.file("game/game.sln");
    tree.file("game/Debug/a.obj");
    tree.file("game/sub/x.obj");
    tree.file("other/Debug/a.obj");
    tree.link("alias", "game");
}

// Stands for the temporary folder in the cases' patterns and messages.
const std::string kRoot = "<ROOT>";

std::string WithRoot(std::string text, const std::string& root)
{
    for (std::size_t at = text.find(kRoot); at != std::string::npos; at = text.find(kRoot, at + root.size()))
        text.replace(at, kRoot.size(), root);
    return text;
}

struct ExcludeCase {
    const char* name;
    std::string directory;  // DIRECTORY, run from the temporary folder
    std::vector<std::string> patterns;
    int status;
    std::string err;                // all of standard error
    std::vector<std::string> kept;  // below `game`; the rest of it goes
};

const std::string kCannot = "tarnwick: --exclude ";

// clang-format off
const ExcludeCase kCases[] = {
    // Absolute paths inside DIRECTORY, however DIRECTORY and the path are spelled.
    {"AbsoluteFolder", "game", {"<ROOT>/game/Debug"}, 0, "", {"Debug/a.obj"}},
    {"AbsoluteGlob", "<ROOT>/game", {"<ROOT>/game/sub/*.obj"}, 0, "", {"sub/x.obj"}},
    {"AbsoluteAnchored", "game", {"<ROOT>/game/x.obj"}, 0, "tarnwick: --exclude '<ROOT>/game/x.obj' matched nothing\n", {}},
    {"ThroughALink", "game", {"<ROOT>/alias/Debug"}, 0, "", {"Debug/a.obj"}},
    {"DirectoryThroughALink", "alias/", {"<ROOT>/game/sub"}, 0, "", {"sub/x.obj"}},
    {"DotsInDirectory", "./other/../game", {"<ROOT>/game/Debug/"}, 0, "", {"Debug/a.obj"}},
    // What can never match: refused, and nothing goes.
    {"AbsoluteOutside", "game", {"<ROOT>/other/Debug"}, 2,
     kCannot + "'<ROOT>/other/Debug' can never match: it lies outside DIRECTORY 'game'\n", {"Debug/a.obj", "sub/x.obj"}},
    {"OutsideBesideAGoodOne", "game", {"Debug", "/Debug"}, 2,
     kCannot + "'/Debug' can never match: it lies outside DIRECTORY 'game'\n", {"Debug/a.obj", "sub/x.obj"}},
    {"AbsoluteDirectoryItself", "game", {"<ROOT>/game/"}, 2,
     kCannot + "'<ROOT>/game/' can never match: it is DIRECTORY itself (a pattern names what lies below it)\n",
     {"Debug/a.obj", "sub/x.obj"}},
    {"DirectorysOwnName", "game", {"game/Debug"}, 2,
     kCannot + "'game/Debug' can never match: a path pattern starts inside DIRECTORY 'game': write 'Debug'\n",
     {"Debug/a.obj", "sub/x.obj"}},
    {"OwnNameOfADot", "game/.", {"game/sub/*.obj"}, 2,
     kCannot + "'game/sub/*.obj' can never match: a path pattern starts inside DIRECTORY 'game/.': write 'sub/*.obj'\n",
     {"Debug/a.obj", "sub/x.obj"}},
    {"Climbing", "game", {"../game/Debug"}, 2,
     kCannot + "'../game/Debug' can never match: '..' names nothing below DIRECTORY\n", {"Debug/a.obj", "sub/x.obj"}},
    {"ClimbingInside", "game", {"sub/../Debug"}, 2,
     kCannot + "'sub/../Debug' can never match: '..' names nothing below DIRECTORY\n", {"Debug/a.obj", "sub/x.obj"}},
    {"Empty", "game", {""}, 2, kCannot + "'' can never match: the pattern is empty\n", {"Debug/a.obj", "sub/x.obj"}},
    {"Dot", "game", {"./"}, 2,
     kCannot + "'./' can never match: it is DIRECTORY itself (a pattern names what lies below it)\n",
     {"Debug/a.obj", "sub/x.obj"}},
    // Patterns that can match, and one that did not: named, the run as without it.
    {"BareName", "game", {"Debug"}, 0, "", {"Debug/a.obj"}},
    {"NameOfTheDirectoryAsABareName", "game", {"game"}, 0, "tarnwick: --exclude 'game' matched nothing\n", {}},
    {"MatchedNothing", "game", {"*.pdb", "sub/x.obj", "Release/**"}, 0,
     "tarnwick: --exclude '*.pdb' matched nothing\ntarnwick: --exclude 'Release/**' matched nothing\n", {"sub/x.obj"}},
    {"InsideAnOutputFolder", "game", {"Debug/a.obj"}, 0, "", {"Debug/a.obj"}},
    {"TwoForOneEntry", "game", {"sub", "sub/*"}, 0, "tarnwick: --exclude 'sub/*' matched nothing\n", {"sub/x.obj"}},
};
// clang-format on

class ExcludeTest : public ::testing::TestWithParam<ExcludeCase> {};

TEST_P(ExcludeTest, RefusedOrTakenBelowDirectory)
{
    const ExcludeCase& c = GetParam();
    TempTree tree;
    MakeGame(tree);
    TarnwickRun run;
    for (const std::string& pattern : c.patterns)
        run.args.insert(run.args.end(), {"--exclude", WithRoot(pattern, tree.root())});
    run.args.push_back(WithRoot(c.directory, tree.root()));
    run.process.cwd = tree.root();
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err, WithRoot(c.err, tree.root()));
    if (c.status == 2) {
        EXPECT_EQ(result.out, "");
    }
    for (const char* file : {"Debug/a.obj", "sub/x.obj"}) {
        const bool kept = std::find(c.kept.begin(), c.kept.end(), file) != c.kept.end();
        EXPECT_EQ(tree.exists(std::string("game/") + file), kept) << file;
    }
    EXPECT_TRUE(tree.exists("game/game.sln"));
    EXPECT_TRUE(tree.exists("other/Debug/a.obj"));
}

INSTANTIATE_TEST_SUITE_P(Patterns, ExcludeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that starts with DIRECTORY's own name matches where DIRECTORY
// holds an entry of that name: it is kept, nothing refused.
TEST(ExcludeTest, AFolderNamedAsDirectoryInsideIt)
{
    TempTree tree;
    tree.file("game/game/Debug/a.obj");
    tree.file("game/Debug/b.obj");
    ProcessResult result = RunTarnwick({"--exclude", "game/Debug", tree.path("game")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(tree.exists("game/game/Debug/a.obj"));
    EXPECT_FALSE(tree.exists("game/Debug"));
}

// A dry run names it too, on standard error beside the JSON lines; the
// exit status stays.
TEST(ExcludeTest, ADryRunNamesItAndKeepsItsStatus)
{
    TempTree tree;
    tree.file("game/a.obj");
    ProcessResult result = RunTarnwick({"--dry-run", "--json", "--exclude", "nothing.*", tree.path("game")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "tarnwick: --exclude 'nothing.*' matched nothing\n");
    EXPECT_TRUE(tree.exists("game/a.obj"));
}

}  // namespace
