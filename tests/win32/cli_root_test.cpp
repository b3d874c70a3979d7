// tarnwick-cli.exe refuses to clean the root of a drive or share, by any
// spelling. Every run here has every category skipped and both folder
// switches off, so that nothing could be deleted even if a refusal failed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"

namespace {

CliResult CleanNothingIn(const std::string& directory, const CliOptions& options = {})
{
    std::vector<std::string> arguments = NothingToDelete();
    arguments.push_back(directory);
    return RunCli(arguments, options);
}

std::string Refusal(const std::string& directory)
{
    return "tarnwick-cli: refusing to clean '" + directory + "': it is the root of a drive or share\r\n";
}

}  // namespace

TEST(RootTest, EverySpellingOfADriveOrShareRootIsRefused)
{
    // Under Wine Z:\ is the Linux root; C:\ is the prefix's drive.
    // clang-format off
    const char* const spellings[] = {
        "Z:\\",         "Z:",          "z:/",        "\\",           "/",           "Z:\\.",       "Z:\\tmp\\..",
        "Z:\\tmp\\..\\", "\\\\?\\Z:\\", "\\\\.\\Z:\\", "//?/z:/",     "C:\\",        "C:",
        "c:\\windows\\..", "\\\\server\\share", "\\\\server\\share\\", "\\\\server", "\\\\?\\UNC\\server\\share\\",
    };
    // clang-format on
    for (const char* spelling : spellings) {
        CliResult result = CleanNothingIn(spelling);
        EXPECT_EQ(result.status, 2u) << spelling;
        EXPECT_EQ(result.out, "") << spelling;
        EXPECT_EQ(result.err, Refusal(spelling)) << spelling;
    }
}

// "Z:" alone names the current folder on Z:, but the walk lists "Z:\*.*",
// the root: it is refused from any current folder.
TEST(RootTest, ADriveWithoutAFolderIsRefusedWhereverTheCurrentFolderIs)
{
    ShellTree tree;
    CliOptions options;
    options.directory = tree.root();
    const std::string drive = tree.root().substr(0, 2);
    CliResult result = CleanNothingIn(drive, options);
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.err, Refusal(drive));
}

TEST(RootTest, ALinkToTheRootIsRefused)
{
    ShellTree tree;
    tree.shell("ln -s / rootlink && mkdir sub");
    for (const std::string& spelling : {tree.path("rootlink"), tree.path("rootlink\\"), tree.path("rootlink\\tmp\\.."),
                                        tree.path("sub\\..\\rootlink")}) {
        CliResult result = CleanNothingIn(spelling);
        EXPECT_EQ(result.status, 2u) << spelling;
        EXPECT_EQ(result.err, Refusal(spelling)) << spelling;
    }
}

// Folders that are no root are cleaned as usual: a folder of a share, and
// the top of another Linux file system, which Wine reports as a volume
// of its own but which is no drive (the Linux build cleans it too).
TEST(RootTest, FoldersThatAreNoRootAreCleaned)
{
    ShellTree tree;
    tree.shell("mkdir mnt");
    const bool mounted = tree.shell("if mount -t tmpfs -o size=1m tarnwick-test mnt 2>/dev/null; then echo yes; fi") ==
                         "yes\n";
    CliResult share = CleanNothingIn("\\\\server\\share\\dir");
    EXPECT_EQ(share.status, 1u) << "listed, and not found";
    EXPECT_EQ(share.err.find("refusing"), std::string::npos) << share.err;
    CliResult folder = CleanNothingIn(tree.root());
    EXPECT_EQ(folder.status, 0u) << folder.err;
    if (!mounted) GTEST_SKIP() << "no tmpfs could be mounted";
    tree.shell("echo x > mnt/a.obj");
    CliResult mount = RunCli({tree.path("mnt")});
    tree.shell("umount -l mnt");
    EXPECT_EQ(mount.status, 0u) << mount.err;
    EXPECT_EQ(mount.out, "Deleting file " + tree.path("mnt\\a.obj") + "\r\n");
}
