// tarnwick-cli.exe in a real git repository made by the Linux git. Wine
// starts a Linux git behind a git.exe link, but hands it neither the
// pipes nor Linux paths, so no git.exe can answer here: this is the run
// where git cannot be asked. Nothing in the repository goes, one message
// names it, and --include-tracked with --include-untracked is the way
// through: without git, new work cannot be told from what git ignores.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"

namespace {

void MakeRepository(const ShellTree& tree)
{
    tree.shell("export GIT_CONFIG_NOSYSTEM=1 HOME=\"$PWD\"\n"
               "mkdir -p top/repo/third_party/Win32 top/repo/Debug && cd top/repo && git init -q\n"
               "git config user.name T && git config user.email t@example.invalid\n"
               "echo v > third_party/Win32/vendor.lib && git add third_party && git commit -q -m first\n"
               "touch Debug/a.obj main.obj new.lib ../outside.obj\n");
}

TEST(TrackedFilesTest, WithoutGitNothingInTheRepositoryGoes)
{
    ShellTree tree;
    MakeRepository(tree);
    CliOptions options;
    options.environment = {{"PATH", "C:\\windows\\system32;C:\\windows"}, {"ProgramW6432", ""}, {"LOCALAPPDATA", ""}};
    CliResult result = RunCli({"--summary", tree.path("top")}, options);
    EXPECT_EQ(result.status, 1u) << result.err;
    for (const char* kept : {"top\\repo\\Debug\\a.obj", "top\\repo\\main.obj", "top\\repo\\new.lib",
                             "top\\repo\\third_party\\Win32\\vendor.lib"})
        EXPECT_TRUE(tree.exists(kept)) << kept;
    EXPECT_FALSE(tree.exists("top\\outside.obj"));
    const std::string message = "tarnwick-cli: cannot ask git what the repository " + tree.path("top\\repo") +
                                " holds (";
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    EXPECT_NE(
        result.err.find(
            "no git.exe was found on PATH, where Git for Windows installs it, or in a Visual Studio installation; --git PATH names one"),
        std::string::npos)
        << result.err;

    EXPECT_NE(result.err.find("; --include-tracked --include-untracked cleans it without asking"), std::string::npos)
        << result.err;

    // Tracked files may go, but git is still asked about new work.
    CliResult tracked = RunCli({"--include-tracked", tree.path("top")}, options);
    EXPECT_EQ(tracked.status, 1u) << tracked.err;
    EXPECT_TRUE(tree.exists("top\\repo\\new.lib"));
    CliResult through = RunCli({"--include-tracked", "--include-untracked", tree.path("top")}, options);
    EXPECT_EQ(through.status, 0u) << through.err;
    EXPECT_FALSE(tree.exists("top\\repo\\Debug"));
    EXPECT_FALSE(tree.exists("top\\repo\\new.lib"));
    EXPECT_FALSE(tree.exists("top\\repo\\third_party\\Win32\\vendor.lib"));
}

}  // namespace
