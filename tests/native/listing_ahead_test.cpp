// Folders listed ahead of the walk on threads of their own: the walk sees
// what it would have read itself, in the same order; a folder swapped for
// a link after it was read leads nothing out of the tree; and a walk that
// ends part way (as a stop ends it) leaves no thread and no folder open.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

// How many entries /proc/self/`what` holds: the open descriptors ("fd")
// or the threads ("task") of this process.
int CountOf(const char* what)
{
    DIR* folder = ::opendir((std::string("/proc/self/") + what).c_str());
    if (folder == nullptr) return -1;
    int count = 0;
    while (const struct dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(folder);
    return count - (std::string(what) == "fd" ? 1 : 0);  // the listing's own
}

std::unique_ptr<FolderListing> OpenAhead(const std::string& path, int helpers)
{
    PosixFileSystem files;
    if (helpers > 0) files.ListAheadAnywhere(helpers);
    return files.OpenFolder(path.c_str());
}

// Every entry below `listing` in walk order, with its kind, each subfolder
// entered but those named "passed" (the walk goes on past them).
void WalkAll(FolderListing& listing, std::vector<std::string>& seen)
{
    while (listing.FindNextEntry()) {
        if (listing.Kind() == EntryKind::Dots) continue;
        const std::string path = listing.GetFilePath().str();
        seen.push_back(path + (listing.Kind() == EntryKind::Folder ? "/" : ""));
        if (listing.Kind() != EntryKind::Folder || path.compare(path.size() - 6, 6, "passed") == 0) continue;
        auto sub = listing.OpenSubfolder();
        ASSERT_NE(sub, nullptr) << path;
        WalkAll(*sub, seen);
    }
    EXPECT_FALSE(listing.ListingBroken());
}

// Folders within folders, some passed by with more below them, and one
// folder larger than a read, whose subfolders come in several reads.
void MakeTree(const TempTree& tree)
{
    for (int a = 0; a < 12; ++a) {
        const std::string top = "p" + std::to_string(a) + "/";
        tree.file(top + "x.obj");
        for (int b = 0; b < 5; ++b) {
            const std::string mid = top + (b == 2 ? "passed" : "m" + std::to_string(b)) + "/";
            tree.file(mid + "y.obj");
            for (int c = 0; c < 3; ++c) tree.file(mid + "d" + std::to_string(c) + "/z.pdb");
        }
    }
    for (int i = 0; i < 600; ++i) tree.file("big/" + std::string(60, 'n') + std::to_string(i) + ".obj");
    for (int i = 0; i < 30; ++i) tree.file("big/sub" + std::to_string(i) + "/inner/f.obj");
}

}  // namespace

TEST(ListingAheadTest, TheWalkSeesWhatItWouldHaveReadInTheSameOrder)
{
    TempTree tree;
    MakeTree(tree);
    std::vector<std::string> own, ahead;
    WalkAll(*OpenAhead(tree.root(), 0), own);
    for (int helpers : {1, 3}) {
        ahead.clear();
        WalkAll(*OpenAhead(tree.root(), helpers), ahead);
        EXPECT_EQ(ahead, own) << helpers;
    }
    EXPECT_GT(own.size(), 1000u);
}

TEST(ListingAheadTest, AFolderSwappedForALinkAfterItWasReadAheadLeadsNothingOut)
{
    // Read ahead through the folder opened below its parent, never by its
    // path: what is then put in its place is not entered, and what the walk
    // deletes there is what was in the folder read.
    TempTree tree, outside;
    outside.file("a.obj", "precious");
    outside.file("deeper/b.obj", "precious");
    tree.file("top/sub/a.obj");
    tree.file("top/sub/deeper/b.obj");
    auto listing = OpenAhead(tree.root(), 2);
    ASSERT_TRUE(listing->FindNextEntry() && (listing->Kind() != EntryKind::Dots || listing->FindNextEntry()));
    while (listing->Kind() == EntryKind::Dots) ASSERT_TRUE(listing->FindNextEntry());
    ASSERT_EQ(listing->GetFilePath().str(), tree.path("top"));
    // Time for the helpers to read top, top/sub and top/sub/deeper.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::rename(tree.path("top/sub").c_str(), tree.path("moved").c_str()), 0);
    tree.link("top/sub", outside.root());
    auto top = listing->OpenSubfolder();
    ASSERT_NE(top, nullptr);
    int deleted = 0;
    while (top->FindNextEntry()) {
        if (top->Kind() != EntryKind::Folder) continue;
        auto sub = top->OpenSubfolder();
        if (!sub) continue;  // not read ahead in time: the link is refused, as without helpers
        while (sub->FindNextEntry()) {
            if (sub->Kind() == EntryKind::File && sub->DeleteEntryFile()) ++deleted;
            if (sub->Kind() != EntryKind::Folder) continue;
            auto deeper = sub->OpenSubfolder();
            ASSERT_NE(deeper, nullptr);
            while (deeper->FindNextEntry())
                if (deeper->Kind() == EntryKind::File && deeper->DeleteEntryFile()) ++deleted;
        }
    }
    EXPECT_EQ(deleted, 2) << "the folder was not read ahead in time";
    EXPECT_FALSE(tree.exists("moved/a.obj"));
    EXPECT_FALSE(tree.exists("moved/deeper/b.obj"));
    EXPECT_EQ(outside.read("a.obj"), "precious");
    EXPECT_EQ(outside.read("deeper/b.obj"), "precious");
}

TEST(ListingAheadTest, AWalkEndedPartWayLeavesNoThreadAndNoFolderOpen)
{
    // As a stop ends the walk: at some depth, with folders read ahead at
    // every level and more queued, the listings go.
    TempTree tree;
    for (int a = 0; a < 40; ++a)
        for (int b = 0; b < 20; ++b) tree.file("p" + std::to_string(a) + "/m" + std::to_string(b) + "/f.obj");
    const int descriptors = CountOf("fd"), threads = CountOf("task");
    {
        auto listing = OpenAhead(tree.root(), 3);
        while (listing->FindNextEntry() && listing->Kind() != EntryKind::Folder) {}
        auto sub = listing->OpenSubfolder();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->FindNextEntry());
        // The helpers hold folders read ahead of the walk.
        for (int i = 0; i < 200 && CountOf("fd") < descriptors + 10; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(CountOf("fd"), descriptors + 10);
        EXPECT_EQ(CountOf("task"), threads + 3);
    }
    EXPECT_EQ(CountOf("fd"), descriptors);
    EXPECT_EQ(CountOf("task"), threads);
}

TEST(ListingAheadTest, FoldersReadAheadPastTheBoundOfThoseQueuedArePassedByWhole)
{
    // A chain of wide folders, read ahead level by level until more
    // subfolders wait than are queued at once: those past the bound are
    // left unqueued, and passing the chain by lets go of all of it.
    struct stat shm;
    const bool inMemory = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0;
    std::unique_ptr<TempTree> tree = inMemory ? std::make_unique<TempTree>("/dev/shm") : std::make_unique<TempTree>();
    std::string level = "chain";
    for (int depth = 0; depth < 18; ++depth) {
        for (int i = 1; i < 1000; ++i) tree->folder(level + "/s" + std::to_string(i));
        level += "/s0";
    }
    tree->folder(level);
    const int descriptors = CountOf("fd");
    {
        // One helper: it goes down the chain as the walk would, first subfolder first.
        auto listing = OpenAhead(tree->root(), 1);
        while (listing->FindNextEntry() && listing->Kind() != EntryKind::Folder) {}
        ASSERT_EQ(listing->GetFilePath().str(), tree->path("chain"));
        for (int i = 0; i < 400 && CountOf("fd") < descriptors + 19; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(CountOf("fd"), descriptors + 19) << "the chain was not read ahead";
        EXPECT_FALSE(listing->FindNextEntry());
    }
    EXPECT_EQ(CountOf("fd"), descriptors);
}
