// Which git.exe tarnwick-cli.exe runs: the one --git or TARNWICK_GIT
// names, else the first on PATH (absolute folders only), where Git for
// Windows installs itself, or in a Visual Studio installation (those
// vswhere.exe lists, else the usual folders). Stand-ins built for Windows
// play git.exe and vswhere.exe, each copy leaving a mark when it runs;
// Program Files and the other places are folders of the test's tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"

namespace {

const char* const kStudioGit =
    "Common7\\IDE\\CommonExtensions\\Microsoft\\TeamFoundation\\Team Explorer\\Git\\cmd\\git.exe";

// A copy of the stand-in at `relative` (a program's path below the tree),
// doing what `script` says (its first line "git", "lines" or "sleep").
void PlaceStandIn(const ShellTree& tree, const std::string& relative, const std::string& script)
{
    const std::string folder = relative.substr(0, relative.rfind('\\'));
    tree.folder(folder);
    tree.shell("cp " + Quoted(TARNWICK_STAND_IN) + " " + Quoted(tree.unix(relative)));
    tree.file(folder + "\\stand-in.txt", script);
}

// A git that takes lib/vendor.lib for tracked.
void PlaceGit(const ShellTree& tree, const std::string& relative)
{
    PlaceStandIn(tree, relative, "git\nlib/vendor.lib\n");
}

bool Ran(const ShellTree& tree, const std::string& program)
{
    return tree.exists(program.substr(0, program.rfind('\\')) + "\\ran.txt");
}

// A repository (its .git is all the stand-in git needs) with a tracked
// library and a by-product.
void MakeRepository(const ShellTree& tree)
{
    tree.folder("top\\repo\\.git");
    tree.file("top\\repo\\lib\\vendor.lib");
    tree.file("top\\repo\\Debug\\a.obj");
}

// Program Files (both) in the tree, and no other git anywhere.
CliOptions Isolated(const ShellTree& tree)
{
    CliOptions options;
    options.environment = {{"PATH", "C:\\windows\\system32;C:\\windows"},
                           {"ProgramW6432", tree.path("pf")},
                           {"ProgramFiles", tree.path("pf")},
                           {"ProgramFiles(x86)", tree.path("pf86")},
                           {"LOCALAPPDATA", tree.path("local")},
                           {"TARNWICK_GIT", ""}};
    return options;
}

void Set(CliOptions& options, const std::string& name, const std::string& value)
{
    for (auto& [variable, setting] : options.environment) {
        if (variable == name) {
            setting = value;
            return;
        }
    }
    options.environment.emplace_back(name, value);
}

const char* const kVswhere = "pf86\\Microsoft Visual Studio\\Installer\\vswhere.exe";

struct LookUpCase {
    const char* name;
    std::vector<std::string> gits;  // stand-in gits placed
    std::string vswhere;            // its script; empty: no vswhere
    std::string expected;           // the one that runs
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::string>> environment;  // "@" stands for the tree's root
};

void PrintTo(const LookUpCase& c, std::ostream* out) { *out << c.name; }

const std::string kGitForWindows = "pf\\Git\\cmd\\git.exe";
const std::string kListed = std::string("vs\\Custom\\") + kStudioGit;
const std::string kCommunity2022 = std::string("pf\\Microsoft Visual Studio\\2022\\Community\\") + kStudioGit;
const std::string kProfessional2019 = std::string("pf\\Microsoft Visual Studio\\2019\\Professional\\") + kStudioGit;
const std::string kBuildTools2017 = std::string("pf86\\Microsoft Visual Studio\\2017\\BuildTools\\") + kStudioGit;

// clang-format off
const LookUpCase kLookUpCases[] = {
    {"PathBeforeGitForWindows", {"bin\\git.exe", kGitForWindows}, "", "bin\\git.exe", {}, {{"PATH", ".;bin;@\\bin;C:\\windows"}}},
    {"GitForWindowsBeforeVisualStudio", {kGitForWindows, kCommunity2022}, "", kGitForWindows, {}, {}},
    {"TheInstallationsVswhereLists", {kListed, kCommunity2022}, "lines\n@\\vs\\Missing\n@\\vs\\Custom\n", kListed, {}, {}},
    {"UsualFoldersWithoutVswhere", {kProfessional2019, kCommunity2022}, "", kCommunity2022, {}, {}},
    {"TheX86FolderWithoutVswhere", {kBuildTools2017}, "", kBuildTools2017, {}, {}},
    {"UsualFoldersWhenVswhereNeverAnswers", {kListed, kCommunity2022}, "sleep\n", kCommunity2022, {"--git-timeout", "2"}, {}},
    {"TheVariableBeforeTheLookUp", {"named\\git.exe", kGitForWindows}, "", "named\\git.exe", {}, {{"TARNWICK_GIT", "@\\named\\git.exe"}}},
    // A PATH past a thousand characters, as many machines have, is read whole.
    {"TheEndOfALongPath", {"bin\\git.exe", kGitForWindows}, "", "bin\\git.exe", {}, {{"PATH", "C:\\" + std::string(1100, 'x') + ";@\\bin"}}},
    {"ANameAloneIsLookedUpOnPath", {"bin\\git.exe"}, "", "bin\\git.exe", {"--git", "git"}, {{"PATH", ".;bin;@\\bin"}}},
    {"TheOptionBeforeTheVariable", {"option\\git.exe", "named\\git.exe"}, "", "option\\git.exe", {"--git", "@\\option\\git.exe"}, {{"TARNWICK_GIT", "@\\named\\git.exe"}}},
};
// clang-format on

std::string WithRoot(std::string text, const ShellTree& tree)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + tree.root().size()))
        text.replace(at, 1, tree.root());
    return text;
}

class GitLookUpTest : public ::testing::TestWithParam<LookUpCase> {};

// The first git in the order runs and answers; no other one runs.
TEST_P(GitLookUpTest, TheFirstGitInTheOrderRuns)
{
    const LookUpCase& c = GetParam();
    ShellTree tree;
    MakeRepository(tree);
    for (const std::string& git : c.gits) PlaceGit(tree, git);
    // Planted in the current folder and below it, which "." and "bin" in PATH name.
    PlaceGit(tree, "top\\git.exe");
    PlaceGit(tree, "top\\bin\\git.exe");
    if (!c.vswhere.empty()) PlaceStandIn(tree, kVswhere, WithRoot(c.vswhere, tree));
    CliOptions options = Isolated(tree);
    options.directory = tree.path("top");
    for (const auto& [name, value] : c.environment) Set(options, name, WithRoot(value, tree));
    std::vector<std::string> arguments;
    for (const std::string& flag : c.flags) arguments.push_back(WithRoot(flag, tree));
    arguments.push_back(tree.path("top\\repo"));
    CliResult result = RunCli(arguments, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    for (const std::string& git : c.gits) EXPECT_EQ(Ran(tree, git), git == c.expected) << git;
    EXPECT_FALSE(Ran(tree, "top\\git.exe"));
    EXPECT_FALSE(Ran(tree, "top\\bin\\git.exe"));
    EXPECT_TRUE(tree.exists("top\\repo\\lib\\vendor.lib"));
    EXPECT_FALSE(tree.exists("top\\repo\\Debug\\a.obj"));
}

INSTANTIATE_TEST_SUITE_P(Order, GitLookUpTest, ::testing::ValuesIn(kLookUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no git anywhere nothing in the repository goes, and the message
// names --git and what --include-tracked would delete.
TEST(GitLookUpTest, WithoutAGitTheMessageNamesTheWaysOut)
{
    ShellTree tree;
    MakeRepository(tree);
    PlaceStandIn(tree, kVswhere, "lines\n" + tree.path("vs\\Empty") + "\n");
    tree.folder("vs\\Empty");
    CliResult result = RunCli({tree.path("top")}, Isolated(tree));
    EXPECT_EQ(result.status, 1u) << result.err;
    EXPECT_TRUE(Ran(tree, kVswhere));
    EXPECT_TRUE(tree.exists("top\\repo\\Debug\\a.obj"));
    EXPECT_NE(result.err.find("(no git.exe was found on PATH, where Git for Windows installs it, or in a Visual "
                              "Studio installation; --git PATH names one)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find(
            "--include-tracked --include-untracked cleans it without asking, and also deletes the by-products git "
            "tracks (committed libraries, files in tracked folders named like build output "
            "folders)"),
        std::string::npos)
        << result.err;
}

// A named git that cannot be run is not replaced by one looked up.
TEST(GitLookUpTest, ANamedGitThatCannotRunKeepsTheRepository)
{
    ShellTree tree;
    MakeRepository(tree);
    PlaceGit(tree, kGitForWindows);
    CliResult result = RunCli({"--git", tree.path("missing\\git.exe"), tree.path("top")}, Isolated(tree));
    EXPECT_EQ(result.status, 1u) << result.err;
    EXPECT_NE(result.err.find("git could not be started: "), std::string::npos) << result.err;
    EXPECT_FALSE(Ran(tree, kGitForWindows));
    EXPECT_TRUE(tree.exists("top\\repo\\Debug\\a.obj"));
}

// A git that never answers is given up after the time limit and ended:
// the repository is kept whole and named, the run ends with status 1.
TEST(GitLookUpTest, AGitThatNeverAnswersIsGivenUpAfterTheTimeLimit)
{
    ShellTree tree;
    MakeRepository(tree);
    PlaceStandIn(tree, kGitForWindows, "sleep\n");
    tree.file("top\\outside.obj");
    const auto start = std::chrono::steady_clock::now();
    CliResult result = RunCli({"--git-timeout", "2", "--summary", tree.path("top")}, Isolated(tree));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, 1u) << result.err;
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_TRUE(Ran(tree, kGitForWindows));
    EXPECT_TRUE(tree.exists("top\\repo\\Debug\\a.obj"));
    EXPECT_TRUE(tree.exists("top\\repo\\lib\\vendor.lib"));
    EXPECT_FALSE(tree.exists("top\\outside.obj"));
    const std::string message = "tarnwick-cli: cannot ask git what the repository " + tree.path("top\\repo") +
                                " holds (git did not answer within 2 s), so nothing in it is deleted;";
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    EXPECT_NE(result.err.find("  Failed                          1\r\n"), std::string::npos) << result.err;
    // The stand-in was ended: no process of it is left.
    tree.shell("! grep -laF " + Quoted(tree.path(kGitForWindows)) + " /proc/[0-9]*/cmdline");
}

// Ctrl+C while git has not answered (a Linux SIGINT to the program's
// process, which Wine hands it as the console's Ctrl+C): git is ended and
// the run stops as any stop does.
TEST(GitLookUpTest, CtrlCEndsAGitThatNeverAnswers)
{
    ShellTree tree;
    MakeRepository(tree);
    PlaceStandIn(tree, kGitForWindows, "sleep\n");
    CliOptions options = Isolated(tree);
    const std::string top = tree.path("top");
    std::thread stopper([&] {
        for (int i = 0; i < 2000 && !Ran(tree, kGitForWindows); ++i) Sleep(10);
        // clang-format off
        tree.shell("for p in /proc/[0-9]*; do\n"
                   "  if tr '\\000' ' ' <\"$p/cmdline\" 2>/dev/null | grep -F tarnwick-cli | grep -qF " +
                   Quoted(top) + "; then kill -INT \"${p#/proc/}\"; fi\n"
                   "done");
        // clang-format on
    });
    const auto start = std::chrono::steady_clock::now();
    CliResult result = RunCli({"--summary", top}, options);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(result.status, 130u) << result.err;
    EXPECT_EQ(result.err.rfind("tarnwick-cli: stopped by Ctrl+C\r\n", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find("cannot ask git"), std::string::npos) << result.err;
    EXPECT_TRUE(tree.exists("top\\repo\\Debug\\a.obj"));
    tree.shell("! grep -laF " + Quoted(tree.path(kGitForWindows)) + " /proc/[0-9]*/cmdline");
}

}  // namespace
