// The Win32 listing's own guards, met at the moment they act: an entry
// swapped for a link to somewhere outside after it was listed, after its
// folder was opened, or between the check before its log line and its
// deletion, never leads a deletion or a removal out of the tree. Also the
// name rule itself.
#include <gtest/gtest.h>

#include <cwchar>

#include "linux_side.h"
#include "wine_engine_run.h"
#include "win32/windows_name_win32.h"

namespace {

class SwappedEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outside.file("a.obj", "precious");
        outside.folder("empty");
        outside.folder("sub\\empty");
        outside.file("sub\\a.obj", "precious");
        outsideBefore = outside.listing();
    }

    void TearDown() override
    {
        EXPECT_EQ(outside.listing(), outsideBefore) << "something outside the tree changed";
        EXPECT_EQ(outside.read("a.obj"), "precious");
        EXPECT_EQ(outside.read("sub\\a.obj"), "precious");
    }

    // Someone moves `relative` (Linux separators) aside and puts a link to
    // `target` below `outside` in its place.
    void SwapForLink(const std::string& relative, const std::string& target) const
    {
        tree.shell("mv " + Quoted(relative) + " " + Quoted(relative + ".moved") + "\nln -s " +
                   Quoted(outside.unix(target)) + " " + Quoted(relative));
    }

    std::unique_ptr<FolderListing> Open(const std::string& path) { return files.OpenFolder(path.c_str()); }

    ShellTree tree;
    ShellTree outside;
    std::vector<std::string> outsideBefore;
    Win32FileSystem files;
};

}  // namespace

TEST_F(SwappedEntryTest, AFolderSwappedAfterItWasListedIsNeitherOpenedNorRemoved)
{
    tree.folder("Debug");
    tree.folder("empty");
    auto top = Open(tree.root());
    ASSERT_TRUE(FindEntry(*top, "Debug"));
    ASSERT_EQ(top->Kind(), EntryKind::Folder);
    SwapForLink("Debug", "sub");
    EXPECT_EQ(top->OpenSubfolder(), nullptr);
    EXPECT_FALSE(top->RemoveEntryFolder());

    auto again = Open(tree.root());
    ASSERT_TRUE(FindEntry(*again, "empty"));
    SwapForLink("empty", "empty");
    EXPECT_FALSE(again->RemoveEntryFolder());
}

TEST_F(SwappedEntryTest, AFolderMovedWhileItIsListedIsStillTheOneActedOn)
{
    // The listing holds the real folder; its paths now lead through the
    // link. Its entries are acted on in the folder it holds, moved aside
    // within the tree, and never through the link.
    tree.file("Debug\\a.obj");
    tree.folder("Debug\\empty");
    auto top = Open(tree.root());
    ASSERT_TRUE(FindEntry(*top, "Debug"));
    auto debug = top->OpenSubfolder();
    ASSERT_NE(debug, nullptr);
    SwapForLink("Debug", "sub");
    ASSERT_TRUE(FindEntry(*debug, "a.obj"));
    EXPECT_TRUE(debug->IsEntryInPlace());
    EXPECT_TRUE(debug->DeleteEntryFile()) << debug->LastError().str();
    ASSERT_TRUE(FindEntry(*debug, "empty"));
    auto empty = debug->OpenSubfolder();
    EXPECT_NE(empty, nullptr);
    empty.reset();
    EXPECT_TRUE(debug->RemoveEntryFolder()) << debug->LastError().str();
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug -> " + outside.unix("sub"), "Debug.moved/"}));
}

TEST_F(SwappedEntryTest, AFileSwappedAfterItsCheckIsNotDeletedThroughTheLink)
{
    tree.file("sub\\a.obj");
    auto top = Open(tree.root());
    ASSERT_TRUE(FindEntry(*top, "sub"));
    auto sub = top->OpenSubfolder();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(FindEntry(*sub, "a.obj"));
    EXPECT_TRUE(sub->IsEntryInPlace());
    // Between the log line and the deletion.
    SwapForLink("sub/a.obj", "a.obj");
    EXPECT_FALSE(sub->DeleteEntryFile());
}

TEST_F(SwappedEntryTest, AHeldEntryIsActedOnInTheFolderHeldAfterThatWasSwapped)
{
    // Held while the listing went on and acted on later, as a worker
    // does: the folder swapped for a link meanwhile, its file swapped for
    // another link; nothing outside goes.
    tree.file("Debug\\a.obj");
    tree.folder("Debug\\empty");
    tree.file("sub\\a.obj");
    std::unique_ptr<HeldEntry> file, folder, swappedFile;
    {
        auto top = Open(tree.root());
        ASSERT_TRUE(FindEntry(*top, "Debug"));
        auto debug = top->OpenSubfolder();
        ASSERT_NE(debug, nullptr);
        ASSERT_TRUE(FindEntry(*debug, "a.obj"));
        ASSERT_TRUE(debug->IsEntryInPlace());
        file = debug->HoldEntry();
        ASSERT_TRUE(FindEntry(*debug, "empty"));
        folder = debug->HoldEntry();
        auto again = Open(tree.root());
        ASSERT_TRUE(FindEntry(*again, "sub"));
        auto sub = again->OpenSubfolder();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(FindEntry(*sub, "a.obj"));
        ASSERT_TRUE(sub->IsEntryInPlace());
        swappedFile = sub->HoldEntry();
    }
    SwapForLink("Debug", "sub");
    SwapForLink("sub/a.obj", "a.obj");
    EXPECT_TRUE(file->DeleteEntryFile()) << file->LastError().str();
    EXPECT_TRUE(folder->RemoveEntryFolder()) << folder->LastError().str();
    EXPECT_FALSE(swappedFile->DeleteEntryFile());
    EXPECT_FALSE(swappedFile->LastError().IsEmpty());
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug -> " + outside.unix("sub"), "Debug.moved/", "sub/",
                                                        "sub/a.obj -> " + outside.unix("a.obj"), "sub/a.obj.moved"}));
}

TEST_F(SwappedEntryTest, AnEntryThatWentSinceTheListingIsStillLoggedAndFailsToGo)
{
    // Listed, then deleted by someone else: classified by its name, logged,
    // and its deletion fails like any other, with the system's reason; a
    // folder that went cannot be listed, and says why.
    tree.file("gone.obj");
    tree.folder("went");
    auto top = Open(tree.root());
    ASSERT_TRUE(FindEntry(*top, "gone.obj"));
    tree.shell("rm gone.obj && rmdir went");
    EXPECT_TRUE(top->IsEntryInPlace());
    EXPECT_FALSE(top->DeleteEntryFile());
    EXPECT_EQ(top->LastError().str(), SystemMessage(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(FindEntry(*top, "went"));
    EXPECT_EQ(top->OpenSubfolder(), nullptr);
    EXPECT_EQ(top->LastError().str(), SystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(top->FindNextEntry());
    EXPECT_FALSE(top->ListingBroken()) << "the end of a listing is no failure";
}

TEST(WindowsNameTest, NamesWindowsCannotHoldOrReadsAsDevices)
{
    for (const char* name : {"a.obj", "Debug", "...x", ".hidden", "a b.obj", "caf\xe9.obj", "con2", "conx.obj", "xnul",
                             "nul_.obj", "com.obj", "com10", "lpt", "com0x", "clock$", "a.nul"})
        EXPECT_TRUE(IsValidWindowsName(name)) << name;
    for (const char* name :
         {"",         "a\\b",    "a/b",  "a:b",        "a*",          "a?",      "a\"",    "a<",         "a>",
          "a|",       "tab\t",   "\x01", "x.",         "x ",          "x. ",     "...",    "con",        "CON",
          "prn.txt",  "aux.obj", "Nul",  "nul.tar.gz", "nul .obj",    "nul  ",   "com1",   "COM9.pdb",   "com0",
          "lpt1.obj", "LPT9",    "lpt0", "com\xb9",    "lpt\xb2.obj", "com\xb3", "conin$", "CONOUT$.obj"})
        EXPECT_FALSE(IsValidWindowsName(name)) << name;
}

// Relative to a folder's handle a trailing dot or blank and a device name
// are names like any other; what no call takes as one name stays unusable.
TEST(WindowsNameTest, NamesNoCallCanTakeAsOneName)
{
    for (const wchar_t* name : {L"a.obj", L"x.", L"x ", L"con", L"aux.obj", L"COM1", L"\u0101.obj", L"\U0001F600"})
        EXPECT_TRUE(IsUsableWindowsName(name, std::wcslen(name))) << static_cast<int>(name[0]);
    for (const wchar_t* name :
         {L"", L"a\\b", L"a/b", L"a:b", L"a*", L"a?", L"a\"", L"a<", L"a>", L"a|", L"tab\t", L"\x01"})
        EXPECT_FALSE(IsUsableWindowsName(name, std::wcslen(name))) << static_cast<int>(name[0]);
}

// The Recycle Bin moves by path. An entry whose path leads elsewhere than
// to the entry itself is not handed to it, and neither is anything else of
// the same walk afterwards: its paths can no longer be trusted.
TEST_F(SwappedEntryTest, OnceAPathLedElsewhereNothingMoreGoesToTheRecycleBin)
{
    tree.file("sub\\a.obj");
    tree.file("z.obj");
    auto top = Open(tree.root());
    ASSERT_TRUE(FindEntry(*top, "sub"));
    auto sub = top->OpenSubfolder();
    ASSERT_NE(sub, nullptr);
    SwapForLink("sub", "");  // the outside folder, which holds an a.obj too
    ASSERT_TRUE(FindEntry(*sub, "a.obj"));
    EXPECT_FALSE(sub->TrashEntry());
    EXPECT_EQ(sub->LastError().str(), "it is no longer where the listing found it");
    ASSERT_TRUE(FindEntry(*top, "z.obj"));
    EXPECT_FALSE(top->TrashEntry());
    EXPECT_EQ(top->LastError().str(),
              "a path of this run has led elsewhere, so nothing more goes to the Recycle Bin by its path");
    EXPECT_EQ(tree.listing(),
              (std::vector<std::string>{"sub -> " + outside.unix(""), "sub.moved/", "sub.moved/a.obj", "z.obj"}));
}
