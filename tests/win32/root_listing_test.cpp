// Whether a listing lists the root of a whole file system, decided on the
// folder as its handle was opened: drive roots (C:\ is the prefix's
// drive_c), Z:\ (under Wine the Linux root) by any spelling, links to
// them; and, with a link swapped between a root and a plain folder by
// another process, always the answer for what the handle has open.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder_swapper.h"
#include "linux_side.h"
#include "win32/listing_win32.h"

namespace {

// By the file index alone, which under Wine is the Linux inode: Wine
// makes the volume serial up from the drive letter of the path a handle
// was opened by, and the tree lies on C:.
bool SameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first, second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::string Line(std::string text)
{
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

TEST(RootListingTest, DriveRootsAndTheLinuxRootAreRootsByAnySpellingOrLink)
{
    ASSERT_NE(WineHost::Linux(), nullptr) << "these tests run under Wine on Linux";
    ShellTree tree;
    const std::string driveC = Line(RunShell("cd " + Quoted(UnixPath("C:\\")) + " && pwd -P"));
    tree.shell("mkdir -p plain/sub mnt && ln -s / rootlink && ln -s " + Quoted(driveC) + " clink");
    const bool mounted = tree.shell("if mount -t tmpfs -o size=1m tarnwick-test mnt 2>/dev/null; then echo yes; fi") ==
                         "yes\n";
    struct Case {
        std::string folder;
        bool root;
    };
    // clang-format off
    std::vector<Case> cases = {
        {"Z:\\", true},          {"Z:", true},        {"z:/", true},       {"\\", true},
        {"Z:\\tmp\\..", true},   {"C:\\", true},      {"C:", true},        {"c:\\windows\\..", true},
        {tree.path("rootlink"), true}, {tree.path("clink"), true}, {"Z:" + driveC, true},
        {tree.root(), false},    {tree.path("plain"), false},   {"Z:\\tmp", false},   {"C:\\windows", false},
        {tree.path("plain\\sub\\.."), false},
    };
    // clang-format on
    for (char& c : cases[10].folder)
        if (c == '/') c = '\\';
    if (mounted) cases.push_back({tree.path("mnt"), false});  // a file system mounted on a folder is cleaned
    // Under Wine on Linux by device and inode; as on Windows itself by the
    // handle's final path and its identity against the drives' roots.
    for (const WineHost* host : {WineHost::Linux(), static_cast<const WineHost*>(nullptr)}) {
        for (const Case& c : cases) {
            std::unique_ptr<Win32Listing> listing = Win32Listing::OpenTop(c.folder.c_str(), host,
                                                                          PathBytes::SystemCodePage);
            ASSERT_NE(listing, nullptr) << c.folder;
            EXPECT_EQ(listing->IsFileSystemRoot(), c.root) << c.folder << (host ? "" : " (by handle)");
        }
    }
    if (mounted) tree.shell("umount -l mnt");
}

TEST(RootListingTest, ALinkSwappedBetweenARootAndAFolderIsJudgedByWhatWasOpened)
{
    ShellTree tree;
    tree.shell("mkdir decoy && ln -s / top && ln -s decoy spare");
    HANDLE root = CreateFileA("Z:\\", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(root, INVALID_HANDLE_VALUE);
    int roots = 0, folders = 0;
    {
        FolderSwapper swapper(tree, {{"top", "spare"}});
        for (int i = 0; i < 200 && !::testing::Test::HasFailure(); ++i) {
            std::unique_ptr<Win32Listing> listing = Win32Listing::OpenTop(tree.path("top").c_str(), WineHost::Linux(),
                                                                          PathBytes::SystemCodePage);
            if (!listing) continue;  // a folder that changed under the listing's start
            const bool opened = SameFile(listing->Handle(), root);
            EXPECT_EQ(listing->IsFileSystemRoot(), opened) << "open " << i;
            ++(opened ? roots : folders);
        }
        EXPECT_GT(swapper.Stop(), 0u);
    }
    CloseHandle(root);
    EXPECT_GT(roots, 0) << "the race never opened the root";
    EXPECT_GT(folders, 0) << "the race never opened the decoy";
}
