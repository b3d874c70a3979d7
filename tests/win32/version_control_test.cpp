// A real git repository, made by the Linux git, cleaned by the dialog in
// this process and by tarnwick-cli.exe under Wine: the repository's
// records stay whole, whatever the letter case of their names.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "dialog_test_support.h"
#include "linux_side.h"
#include "resource.h"
#include "tarnwick_dlg.h"

namespace {

CWinApp theTestApp;

// Branches and a stash in folders named release/ and Debug/, loose and
// packed refs, a tag, and by-products in the working tree.
void MakeRepository(const ShellTree& tree)
{
    tree.shell("export GIT_CONFIG_NOSYSTEM=1 HOME=\"$PWD\"\n"
               "git init -q -b main repo && cd repo\n"
               "git config user.name T && git config user.email t@example.invalid\n"
               "mkdir src && echo 'int main() {}' > src/main.cpp && git add src && git commit -q -m first\n"
               "git branch release/x && git branch Debug/y && git tag v1 && git pack-refs --all\n"
               "git branch release/loose && git branch debug/loose\n"
               "echo changed > src/main.cpp && git stash -q\n"
               "touch main.obj && mkdir Debug && touch Debug/app.exe\n");
}

// Branches, tags, stashes and the check of every object, as git reports them.
std::string RepositoryState(const ShellTree& tree)
{
    return tree.shell("export GIT_CONFIG_NOSYSTEM=1 HOME=\"$PWD\"\ncd repo\n"
                      "git branch --list && git tag --list && git stash list && git fsck --strict --no-progress 2>&1\n"
                      "find .git -print | LC_ALL=C sort\n");
}

void ClickStartInTheDialog(const std::string& directory)
{
    CTarnwickDlg dlg;
    AfxGetApp()->m_pMainWnd = &dlg;
    BoxWatcher boxes(dlg);
    RunModal(dlg, [&](HWND hwnd) {
        SetDlgItemTextA(hwnd, IDC_DIRECTORY, directory.c_str());
        SendDlgItemMessageA(hwnd, IDC_START_CLEANING, BM_CLICK, 0, 0);
    });
    AfxGetApp()->m_pMainWnd = nullptr;
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Describe();
}

}  // namespace

TEST(VersionControlTest, TheDialogAndTheCommandLineLeaveTheRecordsWhole)
{
    for (int program = 0; program < 3; ++program) {
        ShellTree tree;
        MakeRepository(tree);
        const std::string before = RepositoryState(tree);
        ASSERT_NE(before.find("release/x"), std::string::npos) << before;
        if (program == 0) {
            ClickStartInTheDialog(tree.path("repo"));
        } else {
            // No git.exe runs under Wine, and the guard over tracked files
            // and new work would keep the whole repository
            // (win32_cli_tracked_test).
            std::vector<std::string> arguments = {"--include-tracked", "--include-untracked"};
            if (program == 2) arguments.push_back("--trash");
            arguments.push_back(tree.path("repo"));
            CliOptions options;
            // Wine's trash takes no XDG_DATA_HOME with ".." in it: the real path.
            std::string trash = tree.shell("mkdir share && cd share && pwd -P");
            trash.pop_back();
            options.environment = {{"XDG_DATA_HOME", trash}};
            CliResult result = RunCli(arguments, options);
            EXPECT_EQ(result.status, 0u) << result.err;
            EXPECT_EQ(result.out.find(".git"), std::string::npos) << result.out;
        }
        EXPECT_EQ(RepositoryState(tree), before) << "program " << program;
        EXPECT_FALSE(tree.exists("repo\\main.obj")) << "program " << program;
        EXPECT_FALSE(tree.exists("repo\\Debug\\app.exe")) << "program " << program;
    }
}

TEST(VersionControlTest, RecordsInAnyLetterCaseAreNeverEntered)
{
    ShellTree tree;
    tree.shell("mkdir -p top/.GIT/refs/heads/Release top/Debug/.Hg/store/data/debug top/cvs/Debug\n"
               "touch top/.GIT/refs/heads/Release/x.obj top/Debug/.Hg/store/data/debug/y.obj top/Debug/z.obj\n"
               "touch top/cvs/Debug/w.pdb\n");
    ClickStartInTheDialog(tree.path("top"));
    EXPECT_EQ(tree.listing(),
              (std::vector<std::string>{"top/", "top/.GIT/", "top/.GIT/refs/", "top/.GIT/refs/heads/",
                                        "top/.GIT/refs/heads/Release/", "top/.GIT/refs/heads/Release/x.obj",
                                        "top/Debug/", "top/Debug/.Hg/", "top/Debug/.Hg/store/",
                                        "top/Debug/.Hg/store/data/", "top/Debug/.Hg/store/data/debug/",
                                        "top/Debug/.Hg/store/data/debug/y.obj", "top/cvs/", "top/cvs/Debug/",
                                        "top/cvs/Debug/w.pdb"}));
}

TEST(VersionControlTest, TheCommandLineRefusesAFolderInsideTheRecords)
{
    ShellTree tree;
    tree.shell("mkdir -p repo/.git/refs/heads/release && touch repo/.git/refs/heads/release/x.obj");
    for (const std::string& inside : {tree.path("repo\\.git"), tree.path("repo\\.GIT\\refs"),
                                      tree.path("repo/.git/refs/heads"), tree.path("repo\\.git\\refs\\..")}) {
        CliResult result = RunCli({inside});
        EXPECT_EQ(result.status, 2u) << inside;
        EXPECT_NE(result.err.find("version-control"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(tree.exists("repo\\.git\\refs\\heads\\release\\x.obj"));
}

// A bare repository's records: its branch release/x is a folder
// refs/heads/release, which no run enters, and no DIRECTORY may lie in.
TEST(VersionControlTest, TheCommandLineLeavesABareRepositoryAlone)
{
    ShellTree tree;
    tree.shell("mkdir -p top/server.git/refs/heads/release top/server.git/objects && touch top/Debug.obj\n"
               "echo 'ref: refs/heads/main' > top/server.git/HEAD && touch top/server.git/config\n"
               "touch top/server.git/refs/heads/release/x.obj");
    for (const std::string& inside : {tree.path("top\\server.git"), tree.path("top\\SERVER.GIT\\refs"),
                                      tree.path("top/server.git/refs/heads/release")}) {
        CliResult result = RunCli({inside});
        EXPECT_EQ(result.status, 2u) << inside;
        EXPECT_NE(result.err.find("version-control"), std::string::npos) << result.err;
    }
    CliResult result = RunCli({"--include-tracked", "--include-untracked", tree.path("top")});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_FALSE(tree.exists("top\\Debug.obj"));
    EXPECT_TRUE(tree.exists("top\\server.git\\refs\\heads\\release\\x.obj"));
}
