// What the engine relies on of every FileSystem, checked on each platform's
// own implementation on real temporary folders: the POSIX one natively, the
// Win32 one under Wine. One source, so the two cannot drift apart.
//
// Only what holds on both is asserted: the order of a listing is the file
// system's own, so entries are compared as sets.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "file_system_contract.h"

namespace {

// Gives kinds as words, so that a failed comparison of two listings prints something readable; "?"
// is left for a value outside the enumerators above it.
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

// Googletest makes a new fixture object for each test, so every test starts with its own platform
// and its own fresh folder. The helpers build paths with the platform's separator and step through
// listings, which lets the tests below stay free of platform conditions.
class FileSystemContract : public ::testing::Test {
protected:
    // `names` joined with the platform's separator.
    std::string Rel(std::initializer_list<const char*> names) const
    {
        std::string joined;
        // The separator goes in only once something is there, so {"sub", "a.obj"} becomes
        // "sub/a.obj" on POSIX, with none at the start.
        for (const char* name : names) joined += (joined.empty() ? "" : sep) + std::string(name);
        return joined;
    }

    std::string Full(std::initializer_list<const char*> names) const { return root + sep + Rel(names); }

    // A folder that cannot be opened gives null, and the reason is then in files.LastError().
    std::unique_ptr<FolderListing> Open(const std::string& path) { return files.OpenFolder(path.c_str()); }

    // Every entry of the listing by its full path, with its kind; an entry
    // seen twice is a failure.
    std::map<std::string, std::string> Entries(FolderListing& listing)
    {
        std::map<std::string, std::string> entries;
        while (listing.FindNextEntry()) {
            // emplace leaves an existing key alone and returns false for it, which is how a
            // repeated entry is noticed.
            bool fresh = entries.emplace(listing.GetFilePath().str(), KindName(listing.Kind())).second;
            EXPECT_TRUE(fresh) << "listed twice: " << listing.GetFilePath();
        }
        return entries;
    }

    // Steps `listing` to the entry called `name`.
    bool FindEntry(FolderListing& listing, const std::string& name)
    {
        // The search goes forward from where the listing stands: an entry already passed is not
        // found, and a failed search leaves the listing at its end. Tests that need an earlier
        // entry therefore open a new listing.
        while (listing.FindNextEntry()) {
            std::string path = listing.GetFilePath().str();
            // The separator is compared along with the name, so "b.obj" does not match
            // "/t/ab.obj". For "/t/b.obj" and "b.obj" the comparison starts at 8 - 5 - 1 = 2, and
            // the size test keeps that subtraction from going below zero.
            if (path.size() > name.size() &&
                path.compare(path.size() - name.size() - 1, std::string::npos, sep + name) == 0)
                return true;
        }
        return false;
    }

    // The entry's own name, from its listing's full path of it.
    std::string NameOf(const FolderListing& listing) const
    {
        std::string path = listing.GetFilePath().str();
        // Without any separator rfind gives npos, and npos + 1 wraps to 0, so the whole string is
        // returned.
        return path.substr(path.rfind(sep) + 1);
    }

    // Every entry of the folder `path` but the dots, held, by name.
    std::map<std::string, std::unique_ptr<HeldEntry>> HoldAll(const std::string& path)
    {
        std::map<std::string, std::unique_ptr<HeldEntry>> held;
        auto listing = Open(path);
        EXPECT_NE(listing, nullptr) << path;
        // EXPECT_NE does not end the function, so a listing that failed to open is tested again
        // here. The listing itself is destroyed on return, while the held entries live on in the
        // map.
        while (listing && listing->FindNextEntry())
            if (listing->Kind() != EntryKind::Dots) held[NameOf(*listing)] = listing->HoldEntry();
        return held;
    }

    // Members are initialised in the order they are declared: the three below are taken from the
    // platform, so it has to come first. It is also destroyed last, after the reference to its
    // file system has gone out of use.
    std::unique_ptr<ContractPlatform> platform = MakeContractPlatform();
    FileSystem& files = platform->files();
    const std::string sep = std::string(1, files.Separator());
    const std::string root = platform->root();
};

}  // namespace

// Comparing whole maps catches an entry that is missing, one that is extra and one of the wrong
// kind in a single check. The dots are part of the contract: a listing has to return both, under
// their own kind.
TEST_F(FileSystemContract, AListingGivesEveryEntryOnceWithItsKind)
{
    for (const char* file : {"a.obj", "notes.txt", "name with blanks.txt", ".profile", "x"}) platform->MakeFile(file);
    platform->MakeFolder("Debug");
    platform->MakeFolder("empty");
    platform->MakeFile(Rel({"sub", "inner.obj"}));  // a listing does not descend
    auto listing = Open(root);
    ASSERT_NE(listing, nullptr);
    const std::string r = root + sep;
    // clang-format off
    EXPECT_EQ(Entries(*listing), (std::map<std::string, std::string>{
                                     {r + ".", "dots"}, {r + "..", "dots"}, {r + "a.obj", "file"},
                                     {r + "notes.txt", "file"}, {r + "name with blanks.txt", "file"},
                                     {r + ".profile", "file"}, {r + "x", "file"}, {r + "Debug", "folder"},
                                     {r + "empty", "folder"}, {r + "sub", "folder"}}));
    // clang-format on
}

TEST_F(FileSystemContract, FullPathsAreAbsoluteWithOneSeparator)
{
    ASSERT_TRUE(sep == "/" || sep == "\\");
    ASSERT_NE(root.find(sep), std::string::npos) << "the root is not absolute: " << root;
    platform->MakeFile(Rel({"proj", "Sub", "Main.OBJ"}));
    const std::string before = platform->CurrentDirectory();
    // The two relative forms, "proj" with and without a trailing separator, resolve only because
    // the current directory is now the root.
    ASSERT_TRUE(platform->ChangeDirectory(root));
    // As given, with a trailing separator, and relative to the current directory.
    for (const std::string& given : {Full({"proj"}), Full({"proj"}) + sep, std::string("proj"), "proj" + sep}) {
        auto listing = Open(given);
        ASSERT_NE(listing, nullptr) << given;
        ASSERT_TRUE(FindEntry(*listing, "Sub")) << given;
        // All four forms must lead to the same path. On POSIX with the root "/t", both "proj" and
        // "/t/proj/" give "/t/proj/Sub": the root is put in front where it was lacking, and the
        // trailing separator is not doubled.
        EXPECT_EQ(listing->GetFilePath().str(), Full({"proj", "Sub"})) << given;
        auto sub = listing->OpenSubfolder();
        ASSERT_NE(sub, nullptr) << given;
        ASSERT_TRUE(FindEntry(*sub, "Main.OBJ")) << given;
        // The subfolder's listing builds on its parent's absolute path, and the name keeps its
        // capitals as they were made.
        EXPECT_EQ(sub->GetFilePath().str(), Full({"proj", "Sub", "Main.OBJ"})) << given;
    }
    EXPECT_TRUE(platform->ChangeDirectory(before));
}

TEST_F(FileSystemContract, OnlyFoldersCanBeListed)
{
    platform->MakeFile("file.txt");
    // "gone" is for the last part of the test, where a folder disappears between being listed and
    // being opened.
    platform->MakeFolder(Rel({"top", "gone"}));
    for (const std::string& path : {Full({"missing"}), Full({"missing", "deeper"}), Full({"file.txt"}),
                                    Full({"file.txt"}) + sep, Full({"file.txt", "x"})}) {
        EXPECT_EQ(Open(path), nullptr) << path;
        EXPECT_FALSE(files.LastError().IsEmpty()) << path << ": the system's reason";
    }
    // Each failed open says its own reason, also after another that failed.
    EXPECT_EQ(Open(Full({"missing"})), nullptr);
    // The two reasons are asked for one after the other, so a file system that kept the first
    // failure's text would fail the second comparison.
    EXPECT_EQ(files.LastError().str(), platform->NoSuchFolder());
    EXPECT_EQ(Open(Full({"file.txt"})), nullptr);
    EXPECT_EQ(files.LastError().str(), platform->NotAFolder());
    // A subfolder that went after it was listed.
    auto top = Open(Full({"top"}));
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(FindEntry(*top, "gone"));
    // The removal goes through a second listing, which leaves `top` standing on an entry whose
    // folder no longer exists. Opening it must then give null, not an empty listing.
    auto again = Open(Full({"top"}));
    ASSERT_TRUE(FindEntry(*again, "gone"));
    ASSERT_TRUE(again->RemoveEntryFolder());
    EXPECT_EQ(top->OpenSubfolder(), nullptr);
}

TEST_F(FileSystemContract, ADeletionActsOnTheCurrentEntryOnly)
{
    for (const char* file : {"a.obj", "b.obj", "c.obj"}) platform->MakeFile(file);
    platform->MakeFolder("folder.obj");
    auto listing = Open(root);
    // The name in the middle is chosen so that a deletion acting on a neighbouring entry would
    // show in the checks on a.obj and c.obj.
    ASSERT_TRUE(FindEntry(*listing, "b.obj"));
    EXPECT_TRUE(listing->IsEntryInPlace());
    EXPECT_TRUE(listing->DeleteEntryFile());
    EXPECT_FALSE(platform->Exists("b.obj"));
    EXPECT_TRUE(platform->Exists("a.obj"));
    EXPECT_TRUE(platform->Exists("c.obj"));
    // The listing still stands on b.obj, which has gone. Both calls have to fail there and must
    // not slip on to another entry, which the two checks after them confirm.
    EXPECT_FALSE(listing->DeleteEntryFile()) << "already gone";
    EXPECT_FALSE(listing->RemoveEntryFolder()) << "no folder";
    EXPECT_TRUE(platform->Exists("a.obj"));
    EXPECT_TRUE(platform->Exists("c.obj"));

    // A new listing is needed because the first may have passed folder.obj on its way to b.obj;
    // the order is the file system's.
    auto again = Open(root);
    ASSERT_TRUE(FindEntry(*again, "folder.obj"));
    EXPECT_FALSE(again->DeleteEntryFile()) << "a folder is no file";
    EXPECT_TRUE(platform->Exists("folder.obj"));
}

TEST_F(FileSystemContract, AFolderIsRemovedOnlyWhenEmpty)
{
    platform->MakeFolder("empty");
    platform->MakeFile(Rel({"full", "x.txt"}));
    platform->MakeFolder(Rel({"nested", "inner"}));
    std::set<std::string> refused;
    auto listing = Open(root);
    while (listing->FindNextEntry()) {
        // The dots have a kind of their own and are skipped here, so removal is never asked for
        // the root itself or its parent.
        if (listing->Kind() != EntryKind::Folder) continue;
        // A refused removal must not end or disturb the listing: the loop goes on with the same
        // object, and the refused folders are gathered in a set because their order is not fixed.
        if (!listing->RemoveEntryFolder()) refused.insert(listing->GetFilePath().str());
    }
    // A file inside and an empty folder inside both make a folder count as not empty.
    EXPECT_EQ(refused, (std::set<std::string>{Full({"full"}), Full({"nested"})}));
    EXPECT_FALSE(platform->Exists("empty"));
    EXPECT_TRUE(platform->Exists(Rel({"full", "x.txt"})));
    EXPECT_TRUE(platform->Exists(Rel({"nested", "inner"})));
}

TEST_F(FileSystemContract, AListingStaysUsableWhileItsEntriesGo)
{
    // As a purge goes: each file deleted as it comes, each subfolder
    // emptied through a listing of its own and then removed.
    const int count = 150;
    // This puts 300 entries in the root, 150 files and 150 folders with one file each. Every one
    // is removed while the listing has still to be stepped to those after it.
    for (int i = 0; i < count; ++i) {
        platform->MakeFile("f" + std::to_string(i) + ".obj");
        platform->MakeFile("d" + std::to_string(i) + sep + "inner.txt");
    }
    std::set<std::string> seen;
    auto listing = Open(root);
    ASSERT_NE(listing, nullptr);
    while (listing->FindNextEntry()) {
        EntryKind kind = listing->Kind();
        if (kind == EntryKind::Dots) continue;
        // insert returns false for a path seen before, so an entry that came round again after the
        // deletions would be reported here.
        EXPECT_TRUE(seen.insert(listing->GetFilePath().str()).second) << "listed twice: " << listing->GetFilePath();
        if (kind == EntryKind::File) {
            EXPECT_TRUE(listing->IsEntryInPlace());
            EXPECT_TRUE(listing->DeleteEntryFile()) << listing->GetFilePath();
        } else if (kind == EntryKind::Folder) {
            auto sub = listing->OpenSubfolder();
            ASSERT_NE(sub, nullptr) << listing->GetFilePath();
            ASSERT_TRUE(FindEntry(*sub, "inner.txt"));
            EXPECT_TRUE(sub->DeleteEntryFile());
            // The subfolder's listing is let go before the folder is removed, since on Windows a
            // handle still open on a folder can refuse or delay its removal.
            sub.reset();
            EXPECT_TRUE(listing->RemoveEntryFolder()) << listing->GetFilePath();
        } else {
            ADD_FAILURE() << "ignored: " << listing->GetFilePath();
        }
    }
    // 2 * 150 = 300 entries must have come. This catches entries skipped because of the deletions,
    // which the check for duplicates cannot see.
    EXPECT_EQ(seen.size(), 2u * count);
    auto after = Open(root);
    ASSERT_NE(after, nullptr);
    // A fresh listing shows that the root really is empty, whatever the single calls returned.
    EXPECT_EQ(Entries(*after),
              (std::map<std::string, std::string>{{root + sep + ".", "dots"}, {root + sep + "..", "dots"}}));
}

TEST_F(FileSystemContract, AHeldEntryIsActedOnOnceItsListingHasMovedOnAndGone)
{
    for (const char* file : {"a.obj", "b.obj"}) platform->MakeFile(file);
    platform->MakeFolder("empty");
    platform->MakeFile(Rel({"full", "x.txt"}));
    auto held = HoldAll(root);  // the listing is gone; its folder is still held
    // The four are a.obj, b.obj, empty and full. This has to stop the test on a mismatch, because
    // held["name"] would insert a null pointer for an absent name and the next line would call
    // through it.
    ASSERT_EQ(held.size(), 4u);
    EXPECT_TRUE(held["a.obj"]->DeleteEntryFile()) << held["a.obj"]->LastError();
    EXPECT_FALSE(platform->Exists("a.obj"));
    EXPECT_TRUE(platform->Exists("b.obj"));
    EXPECT_FALSE(held["a.obj"]->DeleteEntryFile()) << "already gone";
    // The reason is asked of the held entry itself and not of the file system, so each entry can
    // report its own failure.
    EXPECT_FALSE(held["a.obj"]->LastError().IsEmpty());
    EXPECT_FALSE(held["b.obj"]->RemoveEntryFolder()) << "no folder";
    EXPECT_FALSE(held["b.obj"]->LastError().IsEmpty());
    // This refusal must leave the entry usable: the same held object removes the folder
    // successfully at the end of the test.
    EXPECT_FALSE(held["empty"]->DeleteEntryFile()) << "a folder is no file";
    EXPECT_TRUE(platform->Exists("b.obj"));
    EXPECT_TRUE(platform->Exists("empty"));
    EXPECT_FALSE(held["full"]->RemoveEntryFolder()) << "not empty";
    EXPECT_FALSE(held["full"]->LastError().IsEmpty());
    EXPECT_TRUE(platform->Exists(Rel({"full", "x.txt"})));
    EXPECT_TRUE(held["empty"]->RemoveEntryFolder()) << held["empty"]->LastError();
    EXPECT_FALSE(platform->Exists("empty"));
}

TEST_F(FileSystemContract, AHeldEntryActsInTheFolderListedEvenOnceThatFolderMoved)
{
    // Not by its path: what now lies at the old path stays.
    platform->MakeFile(Rel({"sub", "a.obj"}));
    platform->MakeFolder(Rel({"sub", "Debug"}));
    std::unique_ptr<HeldEntry> file, folder;
    {
        // The inner scope destroys both listings before the rename, so the held entries alone keep
        // the tie to the folder that was listed.
        auto top = Open(root);
        ASSERT_TRUE(FindEntry(*top, "sub"));
        auto sub = top->OpenSubfolder();
        ASSERT_NE(sub, nullptr);
        // "sub" has just two entries besides the dots, so whatever is not a.obj is the folder
        // Debug.
        while (sub->FindNextEntry())
            if (sub->Kind() != EntryKind::Dots) (NameOf(*sub) == "a.obj" ? file : folder) = sub->HoldEntry();
    }
    ASSERT_TRUE(file && folder);
    ASSERT_TRUE(platform->Rename("sub", "moved"));
    // Entries of the same names are put at the old path as decoys. An implementation that acted by
    // path would remove these and leave the ones under "moved", and the four checks at the end
    // tell the two cases apart.
    platform->MakeFile(Rel({"sub", "a.obj"}));
    platform->MakeFolder(Rel({"sub", "Debug"}));
    EXPECT_TRUE(file->DeleteEntryFile()) << file->LastError();
    EXPECT_TRUE(folder->RemoveEntryFolder()) << folder->LastError();
    EXPECT_FALSE(platform->Exists(Rel({"moved", "a.obj"})));
    EXPECT_FALSE(platform->Exists(Rel({"moved", "Debug"})));
    EXPECT_TRUE(platform->Exists(Rel({"sub", "a.obj"})));
    EXPECT_TRUE(platform->Exists(Rel({"sub", "Debug"})));
}

TEST_F(FileSystemContract, HeldEntriesGoFromSeveralThreadsAtOnceWhileTheWalkListsOn)
{
    // A walk as a parallel deletion makes it: one thread lists and holds
    // each by-product, workers delete them as they come, then each folder
    // is removed once what was in it has gone.
    const int kFolders = 12, kFiles = 40, kWorkers = 4;
    // 12 folders of 40 files make 480 deletions, and the keep.txt in each folder must survive
    // them.
    for (int d = 0; d < kFolders; ++d) {
        const std::string folder = "d" + std::to_string(d);
        for (int f = 0; f < kFiles; ++f)
            platform->MakeFile(Rel({folder.c_str(), ("f" + std::to_string(f) + ".obj").c_str()}));
        platform->MakeFile(Rel({folder.c_str(), "keep.txt"}));
    }
    // This mutex guards the queue, `listed` and `failures`, which the walk and the workers share.
    std::mutex mutex;
    std::vector<std::unique_ptr<HeldEntry>> queue;
    bool listed = false;
    std::vector<std::string> failures;
    auto work = [&] {
        for (;;) {
            std::unique_ptr<HeldEntry> entry;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Both conditions are needed: an empty queue alone may mean that the workers have
                // caught up with the walk. As both are read under the lock, nothing can be queued
                // between the two tests.
                if (queue.empty() && listed) return;
                if (!queue.empty()) {
                    entry = std::move(queue.back());
                    queue.pop_back();
                }
            }
            if (!entry) {
                // The walk is still going but nothing is queued, so the worker gives up its time
                // slice and looks again.
                std::this_thread::yield();
                continue;
            }
            // The deletion runs outside the lock, so several can be under way at once. The entry
            // was moved out of the queue and belongs to this worker alone, which lets its
            // LastError be read without sharing.
            if (!entry->DeleteEntryFile()) {
                std::lock_guard<std::mutex> lock(mutex);
                failures.push_back(entry->LastError().str());
            }
        }
    };
    std::vector<std::thread> workers;
    // The workers start before the walk does, so that deletions overlap with the listing of the
    // same folders.
    for (int i = 0; i < kWorkers; ++i) workers.emplace_back(work);
    std::vector<std::unique_ptr<HeldEntry>> folders;
    {
        auto top = Open(root);
        ASSERT_NE(top, nullptr);
        while (top->FindNextEntry()) {
            if (top->Kind() != EntryKind::Folder) continue;
            // The folder is held while `top` stands on it, but its removal waits until the workers
            // have been joined.
            folders.push_back(top->HoldEntry());
            auto sub = top->OpenSubfolder();
            ASSERT_NE(sub, nullptr);
            while (sub->FindNextEntry()) {
                const std::string name = NameOf(*sub);
                if (sub->Kind() != EntryKind::File || name == "keep.txt") continue;
                // The lock lasts for one pass of the loop, so workers can take entries between two
                // files.
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(sub->HoldEntry());
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set after the last entry is queued and under the same lock, so a worker that sees it
        // together with an empty queue knows that no more will come.
        listed = true;
    }
    for (std::thread& worker : workers) worker.join();
    // No lock is needed from here on: the joins have ended all other users of the shared data.
    EXPECT_EQ(failures, std::vector<std::string>{});
    for (int d = 0; d < kFolders; ++d) {
        const std::string folder = "d" + std::to_string(d);
        // The first and the last file, f0.obj and f39.obj, are looked up in each folder as a
        // sample.
        EXPECT_FALSE(platform->Exists(Rel({folder.c_str(), "f0.obj"})));
        EXPECT_FALSE(platform->Exists(Rel({folder.c_str(), ("f" + std::to_string(kFiles - 1) + ".obj").c_str()})));
        EXPECT_TRUE(platform->Exists(Rel({folder.c_str(), "keep.txt"})));
    }
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(kFolders));
    for (auto& folder : folders) EXPECT_FALSE(folder->RemoveEntryFolder()) << "keep.txt is still in it";
    auto after = HoldAll(Full({"d0"}));
    // One entry left in d0, keep.txt, shows that all 40 of its files went and not just the two
    // looked up above.
    EXPECT_EQ(after.size(), 1u);
}

// A second listing, asked of a listing part way through, starts again from
// the first entry; its subfolders carry the folder's paths, and the first
// listing goes on where it was with its own paths.
TEST_F(FileSystemContract, ASecondListingOfTheSameFolderSeesEveryEntry)
{
    for (const char* file : {"a.sln", "b.obj"}) platform->MakeFile(Rel({"proj", file}));
    // App.tlog is a folder here, made as the parent of the file in it.
    platform->MakeFile(Rel({"proj", "App.tlog", "App.lastbuildstate"}));
    platform->MakeFile(Rel({"proj", "z", "deep.obj"}));
    auto first = Open(Full({"proj"}));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(FindEntry(*first, "z"));
    // Opened before the second listing is asked for, so that a read position shared between
    // listings would show when `inner` is stepped on at the end.
    auto inner = first->OpenSubfolder();
    ASSERT_NE(inner, nullptr);
    auto again = first->ListAgain();
    ASSERT_NE(again, nullptr);
    const std::string p = Full({"proj"}) + sep;
    // Found wherever the first listing stood, which may have been past it on the way to "z".
    ASSERT_TRUE(FindEntry(*again, "App.tlog"));
    auto tlog = again->OpenSubfolder();
    ASSERT_NE(tlog, nullptr);
    EXPECT_EQ(Entries(*tlog),
              (std::map<std::string, std::string>{{p + "App.tlog" + sep + ".", "dots"},
                                                  {p + "App.tlog" + sep + "..", "dots"},
                                                  {p + Rel({"App.tlog", "App.lastbuildstate"}), "file"}}));
    // Asked for again while `again` is part way through, so neither of the two earlier listings
    // may affect where this one starts.
    auto whole = first->ListAgain();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Entries(*whole).size(), 6u);  // ".", "..", two files and two folders
    // The first listing and its open subfolder are where they were.
    ASSERT_TRUE(FindEntry(*inner, "deep.obj"));
    EXPECT_EQ(inner->GetFilePath().str(), p + Rel({"z", "deep.obj"}));
    // `first` has not been stepped since it found "z", so its current entry must be unchanged by
    // the two listings made from it.
    EXPECT_EQ(first->GetFilePath().str(), p + "z");
}

TEST_F(FileSystemContract, AFileIsReadFromItsStartUpToTheBytesAsked)
{
    platform->MakeTextFile("CMakeCache.txt", "# This is the CMakeCache file.\nCMAKE_HOME_DIRECTORY:INTERNAL=/src\n");
    platform->MakeTextFile("empty.txt", "");
    platform->MakeFolder("folder.txt");
    auto listing = Open(root);
    ASSERT_TRUE(FindEntry(*listing, "CMakeCache.txt"));
    // Filled beforehand to show that a read replaces the string's content and does not append to
    // it.
    std::string text = "left over";
    // A limit far above the file's size is no error: the read gives what there is and succeeds.
    EXPECT_TRUE(listing->ReadEntryText(text, 1 << 20));
    EXPECT_EQ(text, "# This is the CMakeCache file.\nCMAKE_HOME_DIRECTORY:INTERNAL=/src\n");
    // A second read of the same entry starts again at the first byte, and "# This" is exactly six
    // bytes long.
    EXPECT_TRUE(listing->ReadEntryText(text, 6));
    EXPECT_EQ(text, "# This");
    listing = Open(root);
    ASSERT_TRUE(FindEntry(*listing, "empty.txt"));
    EXPECT_TRUE(listing->ReadEntryText(text, 100));
    // The string held "# This" before, so an empty file has to clear it and still count as a
    // successful read.
    EXPECT_EQ(text, "");
    listing = Open(root);
    ASSERT_TRUE(FindEntry(*listing, "folder.txt"));
    // A folder gives false even with a name like a text file's; what the string then holds is left
    // open.
    EXPECT_FALSE(listing->ReadEntryText(text, 100));
}

// Asked of the folder itself, whatever entry is current: files only.
TEST_F(FileSystemContract, AFolderIsAskedWhetherItHoldsAFileOfAName)
{
    platform->MakeFile(Rel({"proj", ".tarnwick-keep"}));
    platform->MakeFolder(Rel({"proj", "folder"}));
    platform->MakeFile(Rel({"proj", "sub", "inner"}));
    auto listing = Open(Full({"proj"}));
    ASSERT_NE(listing, nullptr);
    // Asked before the first FindNextEntry, so the question needs no current entry.
    EXPECT_TRUE(listing->HoldsFile(".tarnwick-keep"));
    EXPECT_FALSE(listing->HoldsFile("folder"));
    EXPECT_FALSE(listing->HoldsFile("missing"));
    // "inner" exists one level down, in "sub", and must not be found from here.
    EXPECT_FALSE(listing->HoldsFile("inner"));
    ASSERT_TRUE(FindEntry(*listing, "sub"));
    auto sub = listing->OpenSubfolder();
    ASSERT_NE(sub, nullptr);
    // With both listings open, each answers for its own folder, and opening the subfolder does not
    // change what the parent answers.
    EXPECT_TRUE(sub->HoldsFile("inner"));
    EXPECT_FALSE(sub->HoldsFile(".tarnwick-keep"));
    EXPECT_TRUE(listing->HoldsFile(".tarnwick-keep"));
}

// A file no program holds can be opened for its deletion on every
// platform (the hold itself is Windows', checked by tarnwick-cli.exe).
TEST_F(FileSystemContract, AFileNobodyHoldsIsNotHeldOpen)
{
    platform->MakeFile("App.sdf");
    auto listing = Open(root);
    ASSERT_TRUE(FindEntry(*listing, "App.sdf"));
    EXPECT_FALSE(listing->IsEntryHeldOpen());
    // Deleting right after the question also shows that asking leaves nothing open that would keep
    // the file in place.
    EXPECT_TRUE(listing->DeleteEntryFile());
}
