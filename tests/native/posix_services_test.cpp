// The POSIX file system as the engine relies on it: listing by descriptor,
// the kind of every entry, full paths, deletion and removal of the current
// entry, and no way out of the tree through a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

const char* KindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Dots: return "dots";
    case EntryKind::Folder: return "folder";
    case EntryKind::File: return "file";
    case EntryKind::Ignored: return "ignored";
    case EntryKind::Link: return "link";
    case EntryKind::Unusable: return "unusable";
    }
    return "?";
}

// Every entry of the listing by its full path, with its kind; an entry
// seen twice is a failure.
std::map<std::string, std::string> Entries(FolderListing& listing)
{
    std::map<std::string, std::string> entries;
    while (listing.FindNextEntry()) {
        // emplace leaves an existing key untouched and returns false in `second`, which is how a
        // repeated path is noticed.
        bool fresh = entries.emplace(listing.GetFilePath().str(), KindName(listing.Kind())).second;
        EXPECT_TRUE(fresh) << "listed twice: " << listing.GetFilePath();
    }
    return entries;
}

std::unique_ptr<FolderListing> Open(const std::string& path)
{
    // The file system object is gone when this returns, so a listing must not depend on it. The
    // result is null when the folder cannot be opened.
    PosixFileSystem files;
    return files.OpenFolder(path.c_str());
}

// Steps `listing` to the entry whose full path ends in "/name".
bool FindEntry(FolderListing& listing, const std::string& name)
{
    // The search only goes forward: entries before the match are used up, and after a false result
    // the listing is at its end. On success it stays at the match, ready for the next call.
    while (listing.FindNextEntry()) {
        std::string path = listing.GetFilePath().str();
        // The length check keeps the subtraction below from wrapping round. For "/t/sub" and "sub"
        // the comparison starts at 6 - 3 - 1 = 2 and sees "/sub"; with the slash included, "xsub"
        // would not match.
        if (path.size() > name.size() &&
            path.compare(path.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
            return true;
    }
    return false;
}

}  // namespace

TEST(PosixListingTest, EveryEntryOnceWithItsKind)
{
    TempTree tree, outside;
    outside.file("target.txt");
    tree.file("plain.obj");
    tree.file(".hidden");
    // Names that merely begin with dots must not pass for "." or "..", whether they belong to
    // files or to folders.
    tree.file("...");
    tree.file("..x");
    tree.folder("sub");
    tree.folder(".vs");
    tree.folder("..d");
    tree.link("to-file", outside.path("target.txt"));
    tree.link("to-folder", outside.root());
    tree.link("dangling", outside.path("missing"));
    // A link to itself leads nowhere and counts as a file, while a link to "." leads to a folder
    // and counts as a link.
    tree.link("loop", "loop");
    tree.link("here", ".");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0644), 0);
    auto listing = Open(tree.root());
    ASSERT_NE(listing, nullptr);
    const std::string r = tree.root() + "/";
    // clang-format off
    EXPECT_EQ(Entries(*listing), (std::map<std::string, std::string>{
                                     {r + ".", "dots"}, {r + "..", "dots"}, {r + "plain.obj", "file"},
                                     {r + ".hidden", "file"}, {r + "...", "file"}, {r + "..x", "file"},
                                     {r + "sub", "folder"}, {r + ".vs", "folder"},
                                     {r + "..d", "folder"}, {r + "to-file", "file"},
                                     {r + "to-folder", "link"}, {r + "dangling", "file"},
                                     {r + "loop", "file"}, {r + "here", "link"}, {r + "pipe", "file"}}));
    // clang-format on
}

TEST(PosixListingTest, FullPathsHaveOneSeparatorAndAreAbsolute)
{
    TempTree tree;
    tree.file("Proj/Sub/Main.OBJ");
    // With or without the trailing slash, the entry's path must come out the same, with neither a
    // doubled nor a missing separator.
    for (const std::string& given : {tree.path("Proj"), tree.path("Proj/")}) {
        auto listing = Open(given);
        ASSERT_NE(listing, nullptr);
        ASSERT_TRUE(FindEntry(*listing, "Sub"));
        EXPECT_EQ(listing->GetFilePath().str(), tree.path("Proj/Sub"));
        auto sub = listing->OpenSubfolder();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(FindEntry(*sub, "Main.OBJ"));
        EXPECT_EQ(sub->GetFilePath().str(), tree.path("Proj/Sub/Main.OBJ"));
    }
    // From here on "Proj" can be opened by its relative name, and the path reported must still be
    // the absolute one.
    InDirectory in(tree.root());
    auto relative = Open("Proj");
    ASSERT_NE(relative, nullptr);
    ASSERT_TRUE(FindEntry(*relative, "Sub"));
    EXPECT_EQ(relative->GetFilePath().str(), tree.path("Proj/Sub"));
    EXPECT_EQ(PosixFileSystem().Separator(), '/');
}

TEST(PosixListingTest, OnlyFoldersCanBeOpened)
{
    TempTree tree;
    tree.file("file.txt");
    tree.link("file-link", tree.path("file.txt"));
    tree.link("dangling", tree.path("missing"));
    tree.folder("real");
    tree.link("folder-link", tree.path("real"));
    EXPECT_EQ(Open(tree.path("missing")), nullptr);
    EXPECT_EQ(Open(tree.path("file.txt")), nullptr);
    EXPECT_EQ(Open(tree.path("file-link")), nullptr);
    EXPECT_EQ(Open(tree.path("dangling")), nullptr);
    EXPECT_NE(Open(tree.path("folder-link")), nullptr);  // the top folder is taken as given
}

TEST(PosixListingTest, DeletingALinkLeavesItsTarget)
{
    TempTree tree, outside;
    outside.file("target.dll", "precious");
    tree.link("link.dll", outside.path("target.dll"));
    auto listing = Open(tree.root());
    ASSERT_TRUE(FindEntry(*listing, "link.dll"));
    EXPECT_TRUE(listing->DeleteEntryFile());
    EXPECT_FALSE(tree.exists("link.dll"));
    EXPECT_EQ(outside.read("target.dll"), "precious");
    // The listing still stands at the same entry, so this second try aims at a name that no longer
    // exists and has to report failure.
    EXPECT_FALSE(listing->DeleteEntryFile()) << "already gone";
}

TEST(PosixListingTest, AFolderIsRemovedOnlyWhenEmpty)
{
    TempTree tree;
    tree.file("full/x.txt");
    tree.folder("empty");
    auto listing = Open(tree.root());
    ASSERT_TRUE(FindEntry(*listing, "full"));
    EXPECT_FALSE(listing->RemoveEntryFolder());
    // A second listing is needed because the order of entries is not fixed: "empty" may have come
    // before "full" and been passed already.
    auto again = Open(tree.root());
    ASSERT_TRUE(FindEntry(*again, "empty"));
    EXPECT_TRUE(again->RemoveEntryFolder());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"full/", "full/x.txt"}));
}

TEST(PosixListingTest, AListingStaysUsableWhileItsEntriesGo)
{
    TempTree tree;
    const int count = 500;
    for (int i = 0; i < count; ++i) {
        tree.file("f" + std::to_string(i));
        tree.folder("d" + std::to_string(i));
    }
    auto listing = Open(tree.root());
    int files = 0, folders = 0;
    // Entries are deleted while the same listing is being read. An entry skipped because of that
    // would leave a count below 500 and a name in the tree. The dots entries match neither branch
    // and are left alone.
    while (listing->FindNextEntry()) {
        if (listing->Kind() == EntryKind::File) {
            ++files;
            EXPECT_TRUE(listing->DeleteEntryFile());
        } else if (listing->Kind() == EntryKind::Folder) {
            ++folders;
            EXPECT_TRUE(listing->RemoveEntryFolder());
        }
    }
    EXPECT_EQ(files, count);
    EXPECT_EQ(folders, count);
    EXPECT_TRUE(tree.listing().empty());
}

TEST(PosixListingTest, AFolderSwappedForALinkAfterListingIsNotEntered)
{
    TempTree tree, outside;
    outside.file("a.obj");
    tree.file("sub/b.obj");
    auto listing = Open(tree.root());
    ASSERT_TRUE(FindEntry(*listing, "sub"));
    ASSERT_EQ(listing->Kind(), EntryKind::Folder);
    // Between the listing and the opening, someone puts a link in its place.
    ASSERT_EQ(::rename(tree.path("sub").c_str(), tree.path("sub.old").c_str()), 0);
    tree.link("sub", outside.root());
    // The kind noted while listing still says folder, so opening must check again what is there
    // now and refuse the link.
    EXPECT_EQ(listing->OpenSubfolder(), nullptr);
    EXPECT_TRUE(outside.exists("a.obj"));
}

TEST(PosixListingTest, DeletionsActInTheListedFolderEvenIfItMoved)
{
    // The listing holds the folder itself, not its path: a folder renamed
    // and replaced by a link mid-listing still has its own entry deleted.
    TempTree tree, outside;
    outside.file("a.obj", "precious");
    tree.file("sub/a.obj");
    auto top = Open(tree.root());
    ASSERT_TRUE(FindEntry(*top, "sub"));
    auto sub = top->OpenSubfolder();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(FindEntry(*sub, "a.obj"));
    // Renaming moves the folder with its content, so the open listing now stands for "moved",
    // while the path it was opened by leads outside.
    ASSERT_EQ(::rename(tree.path("sub").c_str(), tree.path("moved").c_str()), 0);
    tree.link("sub", outside.root());
    EXPECT_TRUE(sub->DeleteEntryFile());
    EXPECT_FALSE(tree.exists("moved/a.obj"));
    EXPECT_EQ(outside.read("a.obj"), "precious");
}

TEST(PosixListingTest, AHeldEntryActsInTheListedFolderAfterItWasSwappedForALink)
{
    // Held while the listing went on, acted on later: the folder replaced
    // by a link meanwhile leads neither the deletion nor the removal out.
    TempTree tree, outside;
    outside.file("a.obj", "precious");
    outside.folder("Debug");
    tree.file("sub/a.obj");
    tree.folder("sub/Debug");
    std::vector<std::unique_ptr<HeldEntry>> held;
    {
        // Both listings are destroyed at the end of this block, so a held entry must keep its own
        // hold on the folder it came from.
        auto top = Open(tree.root());
        ASSERT_TRUE(FindEntry(*top, "sub"));
        auto sub = top->OpenSubfolder();
        ASSERT_NE(sub, nullptr);
        while (sub->FindNextEntry())
            if (sub->Kind() != EntryKind::Dots) held.push_back(sub->HoldEntry());
    }
    ASSERT_EQ(held.size(), 2u);
    ASSERT_EQ(::rename(tree.path("sub").c_str(), tree.path("moved").c_str()), 0);
    tree.link("sub", outside.root());
    // The kinds were not kept, so deletion as a file is tried first. It has to fail on Debug and
    // leave it in place for the removal that follows.
    for (auto& entry : held) EXPECT_TRUE(entry->DeleteEntryFile() || entry->RemoveEntryFolder()) << entry->LastError();
    // "sub" has no trailing slash because it is now the link, and "moved/" is empty because both
    // held entries were taken from it.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"moved/", "sub"}));
    EXPECT_EQ(outside.read("a.obj"), "precious");
    EXPECT_TRUE(outside.exists("Debug"));
}

// The memory of a held entry is kept by the thread that destroys it, for
// the next one it holds: entries destroyed on a thread that then ends, and
// on the walk's own, are held again and act on their own names.
TEST(PosixListingTest, HeldEntriesDestroyedOnAnyThreadAreHeldAgainWhole)
{
    TempTree tree;
    const int count = 64;
    // Long names too: a name past the string's own room is on the heap.
    auto name = [](const char* folder, int i) {
        return std::string(folder) + "/" + (i % 2 ? "a-name-longer-than-a-string-holds-" : "f") + std::to_string(i);
    };
    for (const char* folder : {"first", "second"})
        for (int i = 0; i < count; ++i) tree.file(name(folder, i) + ".obj");
    auto holdAll = [&](const char* folder) {
        std::vector<std::unique_ptr<HeldEntry>> held;
        auto top = Open(tree.root());
        EXPECT_TRUE(FindEntry(*top, folder));
        auto sub = top->OpenSubfolder();
        while (sub && sub->FindNextEntry())
            if (sub->Kind() != EntryKind::Dots) held.push_back(sub->HoldEntry());
        return held;
    };
    auto deleteAll = [](std::vector<std::unique_ptr<HeldEntry>>& held, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            EXPECT_TRUE(held[i]->DeleteEntryFile()) << held[i]->LastError();
            held[i].reset();
        }
    };
    std::vector<std::unique_ptr<HeldEntry>> first = holdAll("first");
    ASSERT_EQ(first.size(), static_cast<std::size_t>(count));
    std::thread other([&] { deleteAll(first, 0, count / 2); });
    other.join();
    deleteAll(first, count / 2, count);
    std::vector<std::unique_ptr<HeldEntry>> second = holdAll("second");
    ASSERT_EQ(second.size(), static_cast<std::size_t>(count));
    deleteAll(second, 0, second.size());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"first/", "second/"}));
}

namespace {

// Every path below `listing`, each subfolder opened as the walk opens it:
// while its parent's listing is part way, with the buffer the one before
// it gave back.
void WalkAll(FolderListing& listing, std::vector<std::string>& paths)
{
    while (listing.FindNextEntry()) {
        if (listing.Kind() == EntryKind::Dots) continue;
        paths.push_back(listing.GetFilePath().str());
        if (listing.Kind() != EntryKind::Folder) continue;
        auto sub = listing.OpenSubfolder();
        ASSERT_NE(sub, nullptr) << listing.GetFilePath();
        WalkAll(*sub, paths);
    }
    EXPECT_FALSE(listing.ListingBroken());
}

// A name long enough that a few thousand entries take several reads.
std::string LongName(int i) { return std::string(60, 'n') + std::to_string(i) + ".obj"; }

}  // namespace

// The listings of one walk read into buffers passed on from one folder to
// the next: a folder larger than one buffer, with subfolders listed while
// it is part way, and many small folders after one another.
TEST(PosixListingTest, ListingsThatPassOnTheirBuffersShowEveryEntryOnce)
{
    TempTree tree;
    std::vector<std::string> expected;
    auto add = [&](const std::string& relative, bool folder) {
        if (folder) {
            tree.folder(relative);
        } else {
            tree.file(relative);
        }
        expected.push_back(tree.path(relative));
    };
    add("big", true);
    for (int i = 0; i < 1500; ++i) add("big/" + LongName(i), false);
    for (int i = 0; i < 40; ++i) {
        const std::string sub = "big/sub" + std::to_string(i);
        add(sub, true);
        add(sub + "/inner", true);
        for (int j = 0; j < 3; ++j) add(sub + "/inner/f" + std::to_string(j) + ".obj", false);
    }
    auto listing = Open(tree.root());
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> paths;
    WalkAll(*listing, paths);
    std::sort(paths.begin(), paths.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
}

struct ListedCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    Presence git;
};

void PrintTo(const ListedCase& c, std::ostream* out) { *out << c.name; }

class ListsEntryTest : public ::testing::TestWithParam<ListedCase> {};

// Whether a folder holds an entry of a name, from its listing: never
// Absent where the system would find one.
TEST_P(ListsEntryTest, TellsFromTheListingOrSaysItCannot)
{
    const ListedCase& c = GetParam();
    TempTree tree;
    tree.folder("top");
    for (const std::string& file : c.files) tree.file("top/" + file);
    for (const std::string& folder : c.folders) tree.folder("top/" + folder);
    const std::size_t count = c.files.size() + c.folders.size() + 2;
    auto listing = Open(tree.path("top"));
    ASSERT_NE(listing, nullptr);
    // Asked before the first entry, and again part way: the entries still come once each.
    EXPECT_EQ(listing->ListsEntry(".git"), c.git);
    ASSERT_TRUE(listing->FindNextEntry());
    const std::string first = listing->GetFilePath().str();
    EXPECT_EQ(listing->ListsEntry(".git"), c.git);
    EXPECT_EQ(listing->GetFilePath().str(), first);
    std::set<std::string> seen{first};
    while (listing->FindNextEntry()) EXPECT_TRUE(seen.insert(listing->GetFilePath().str()).second);
    EXPECT_EQ(seen.size(), count);
    EXPECT_FALSE(listing->ListingBroken());
}

std::vector<std::string> ManyFiles()
{
    std::vector<std::string> files;
    for (int i = 0; i < 1500; ++i) files.push_back(LongName(i));
    return files;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListsEntryTest,
    ::testing::Values(ListedCase{"Folder", {"a.obj"}, {".git"}, Presence::Present},
                      ListedCase{"File", {"a.obj", ".git"}, {}, Presence::Present},
                      ListedCase{"None", {"a.obj", ".gitignore", "git"}, {".svn"}, Presence::Absent},
                      ListedCase{"Empty", {}, {}, Presence::Absent},
                      ListedCase{"OtherCase", {".GIT"}, {}, Presence::Unknown},
                      ListedCase{"TooLargeToReadAhead", ManyFiles(), {}, Presence::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the listing has read past its first buffer, what it read first is
// gone: it cannot tell, and says so.
TEST(ListsEntryTest, CannotTellOncePastTheFirstBuffer)
{
    TempTree tree;
    for (int i = 0; i < 1500; ++i) tree.file("top/" + LongName(i));
    tree.file("top/.git");
    auto listing = Open(tree.path("top"));
    ASSERT_NE(listing, nullptr);
    for (int i = 0; i < 1503; ++i) ASSERT_TRUE(listing->FindNextEntry());
    EXPECT_EQ(listing->ListsEntry(".git"), Presence::Unknown);
    EXPECT_FALSE(listing->FindNextEntry());
}
