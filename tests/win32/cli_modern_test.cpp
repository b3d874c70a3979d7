// tarnwick-cli.exe under Wine with --modern, --also, --output-folder and
// --exclude: the table of modern_trees.h, which the native tests run on
// tarnwick, on trees made here and listed from the Linux side.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "cli_process.h"
#include "linux_side.h"
#include "modern_trees.h"

namespace {

std::string WindowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void MakeTree(const ShellTree& tree, const std::string& layout)
{
    for (const TreeEntry& entry : TreeLayout(layout)) {
        const std::string path = WindowsPath(entry.path);
        if (entry.path.back() == '/') {
            tree.folder(path.substr(0, path.size() - 1));
            continue;
        }
        std::string text = entry.text;
        for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;)
            text.replace(at, 6, CMakePath(tree.root()));
        tree.file(path, text);
    }
}

class CliModernTreeTest : public ::testing::TestWithParam<ModernCase> {};

}  // namespace

void PrintTo(const ModernCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CliModernTreeTest, ExactlyTheByProductsGo)
{
    const ModernCase& c = GetParam();
    ShellTree tree;
    MakeTree(tree, c.layout);
    const std::vector<std::string> before = tree.listing();
    std::vector<std::string> args = c.flags;
    args.push_back(tree.root());
    CliResult result = RunCli(args);
    EXPECT_EQ(result.status, 0u) << result.err;
    std::vector<std::string> after = tree.listing(), gone, expected = c.gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(gone, expected);
    if (c.errHolds)
        EXPECT_NE(result.err.find(c.errHolds), std::string::npos) << result.err;
    else
        EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Trees, CliModernTreeTest, ::testing::ValuesIn(ModernCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A cache file that a program holds open without sharing its deletion (as
// the IDE holds its databases) stays, and the summary names its solution
// as in use; the cache files that are not held go.
TEST(CliModernTest, ACacheHeldOpenKeepsItsSolutionsCaches)
{
    ShellTree tree;
    for (const char* file : {"App.sln", "ipch\\a\\x.ipch", "ipch\\a\\y.ipch", "App.iobj"}) tree.file(file);
    HANDLE held = CreateFileA(tree.path("ipch\\a\\x.ipch").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CliResult result = RunCli({"--modern", "--summary", tree.root()});
    CloseHandle(held);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_NE(result.err.find("  in use: solution App\r\n"), std::string::npos) << result.err;
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"App.sln", "ipch/", "ipch/a/", "ipch/a/x.ipch"}));
}

// Windows names ignore letter case: so does --output-folder there.
TEST(CliModernTest, AnOutputFolderNameMatchesInAnyLetterCase)
{
    ShellTree tree;
    for (const char* file : {"App\\obj\\notes.txt", "App\\obj\\key.pfx", "App\\OBJ2\\notes.txt"}) tree.file(file);
    CliResult result = RunCli({"--output-folder", "OBJ", tree.root()});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(tree.listing(),
              (std::vector<std::string>{"App/", "App/OBJ2/", "App/OBJ2/notes.txt", "App/obj/", "App/obj/key.pfx"}));
}

// --exclude with Windows' own spellings: an absolute path inside DIRECTORY
// in any letter case and with either separator is taken as the path below
// it, '\' between names is '/', and a path outside DIRECTORY is refused.
TEST(CliModernTest, ExcludePatternsInWindowsSpellings)
{
    ShellTree tree;
    for (const char* file : {"game\\game.sln", "game\\Debug\\a.obj", "game\\sub\\x.obj", "game\\lib\\y.obj"})
        tree.file(file);
    std::string upper = tree.path("game\\Debug");
    for (char& c : upper) c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CliResult result = RunCli({"--exclude", upper, "--exclude", "sub\\*.obj", "--exclude", "*.pdb", tree.path("game")});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(result.err, "tarnwick-cli: --exclude '*.pdb' matched nothing\r\n");
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"game/", "game/Debug/", "game/Debug/a.obj", "game/game.sln",
                                                        "game/lib/", "game/sub/", "game/sub/x.obj"}));
    tree.file("game\\lib\\y.obj");
    CliResult outside = RunCli({"--exclude", tree.path("other\\Debug"), tree.path("game")});
    EXPECT_EQ(outside.status, 2u);
    EXPECT_EQ(outside.err, "tarnwick-cli: --exclude '" + tree.path("other\\Debug") +
                               "' can never match: it lies outside DIRECTORY '" + tree.path("game") + "'\r\n");
    EXPECT_TRUE(tree.exists("game\\lib\\y.obj"));
}
