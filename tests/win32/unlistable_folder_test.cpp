// Folders that cannot be listed or written, met by the engine on the real
// Win32 file system. Mode 000 and 0555 stop root only without
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, and under Wine the server makes
// the opens: CTest starts this program, and with it a Wine server of its
// own in a prefix of its own, under
// `setpriv --bounding-set -dac_override,-dac_read_search`.
#include <windows.h>

#include <gtest/gtest.h>

#include "cli_process.h"
#include "linux_side.h"
#include "wine_engine_run.h"

namespace {

using Lines = std::vector<std::string>;

class UnlistableFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.folder("probe");
        tree.shell("chmod 000 probe");
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((tree.path("probe") + "\\*.*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        tree.shell("chmod 755 probe && rmdir probe");
        ASSERT_EQ(find, INVALID_HANDLE_VALUE) << "a mode-000 folder can be listed here: run this test and its Wine "
                                                 "server without CAP_DAC_OVERRIDE, as ctest does (setpriv "
                                                 "--bounding-set -dac_override,-dac_read_search)";
    }

    // Gives a folder content and locks it (Linux separators).
    void Lock(const std::string& relative)
    {
        tree.shell("mkdir -p " + Quoted(relative + "/Debug") + " && echo x >" + Quoted(relative + "/a.obj") +
                   " && echo x >" + Quoted(relative + "/Debug/b.txt") + " && chmod 000 " + Quoted(relative));
    }

    Lines Unlock(const std::string& relative)
    {
        tree.shell("chmod 755 " + Quoted(relative));
        return tree.listing();
    }

    ShellTree tree;
};

}  // namespace

TEST_F(UnlistableFolderTest, ASubfolderThatCannotBeListedIsReportedAndItsSiblingsCleaned)
{
    Lock("src/locked");
    tree.file("src\\a.obj");
    tree.file("c.obj");
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Messages(), Lines{NotFound(tree.path("src\\locked"))});
    EXPECT_EQ(Sorted(run.Lines()), Sorted({Deleting(tree.path("c.obj")), Deleting(tree.path("src\\a.obj"))}));
    EXPECT_EQ(Unlock("src/locked"),
              (Lines{"src/", "src/locked/", "src/locked/Debug/", "src/locked/Debug/b.txt", "src/locked/a.obj"}));
}

TEST_F(UnlistableFolderTest, ABuildOutputFolderThatCannotBeListedKeepsItsLineAndStays)
{
    Lock("Debug");
    tree.file("Release\\sub\\x.txt");
    tree.shell("chmod 000 Release/sub");
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.Messages().empty());
    EXPECT_EQ(run.Lines(), (Lines{Removing(tree.path("Debug")), Removing(tree.path("Release"))}));
    tree.shell("chmod 755 Release/sub");
    EXPECT_EQ(Unlock("Debug"), (Lines{"Debug/", "Debug/Debug/", "Debug/Debug/b.txt", "Debug/a.obj", "Release/",
                                      "Release/sub/", "Release/sub/x.txt"}));
}

TEST_F(UnlistableFolderTest, FilesInAFolderThatCannotBeWrittenStayWithTheirLines)
{
    tree.file("Debug\\a.txt");
    tree.file("Debug\\sub\\b.txt");
    tree.file("src\\c.obj");
    tree.shell("chmod 555 Debug src");
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    tree.shell("chmod 755 Debug src");
    EXPECT_TRUE(run.Messages().empty());
    EXPECT_EQ(run.Lines(), (Lines{Deleting(tree.path("Debug\\a.txt")), Deleting(tree.path("Debug\\sub\\b.txt")),
                                  Removing(tree.path("Debug")), Deleting(tree.path("src\\c.obj"))}));
    // Inside the writable subfolder the purge went on.
    EXPECT_EQ(tree.listing(), (Lines{"Debug/", "Debug/a.txt", "Debug/sub/", "src/", "src/c.obj"}));
}

// What a user who cannot write a folder asks of it is refused by Linux:
// the refusal comes back as a failure with the system's reason, for the
// command line to name and count, and the entries stay. A folder the user
// cannot open cannot be listed, and says why.
TEST_F(UnlistableFolderTest, WhatTheFolderRefusesFailsWithTheSystemsReason)
{
    tree.file("src\\c.obj", "kept");
    tree.folder("src\\empty");
    tree.folder("locked");
    tree.shell("chmod 555 src && chmod 000 locked");
    Win32FileSystem files;
    auto top = files.OpenFolder(tree.root().c_str());
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(FindEntry(*top, "locked"));
    EXPECT_EQ(top->OpenSubfolder(), nullptr);
    EXPECT_EQ(top->LastError().str(), SystemMessage(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(FindEntry(*top, "src"));
    auto src = top->OpenSubfolder();
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(FindEntry(*src, "c.obj"));
    EXPECT_FALSE(src->DeleteEntryFile());
    EXPECT_EQ(src->LastError().str(), SystemMessage(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(FindEntry(*src, "empty"));
    EXPECT_FALSE(src->RemoveEntryFolder());
    EXPECT_EQ(src->LastError().str(), SystemMessage(ERROR_ACCESS_DENIED));
    tree.shell("chmod 755 src locked");
    EXPECT_EQ(tree.listing(), (Lines{"locked/", "src/", "src/c.obj", "src/empty/"}));
}

// tarnwick-cli.exe names such a folder with the system's reason, not the
// dialog's guess that it does not exist, the top folder as any other, and
// counts it among the failures of the summary and the JSON lines.
TEST_F(UnlistableFolderTest, TheCommandLineNamesItWithTheSystemsReasonAndCountsIt)
{
    Lock("src/locked");
    tree.file("c.obj");
    const std::string failure = "cannot list folder " + tree.path("src\\locked") + ": " +
                                SystemMessage(ERROR_ACCESS_DENIED);
    CliResult text = RunCli({"--summary", tree.root()});
    EXPECT_EQ(text.status, 1u);
    EXPECT_EQ(CrLfLines(text.out), Lines{Deleting(tree.path("c.obj"))});
    EXPECT_EQ(text.err.rfind("tarnwick-cli: " + failure + "\r\nDeleted:\r\n", 0), 0u) << text.err;
    EXPECT_NE(text.err.find("  Failed                          1\r\n    " + failure + "\r\n"), std::string::npos)
        << text.err;

    tree.file("d.obj");
    CliResult json = RunCli({"--json", tree.root()});
    EXPECT_EQ(json.status, 1u);
    std::string escaped;  // the path as JSON writes it, its '\' doubled
    for (char c : tree.path("src\\locked")) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string reason = SystemMessage(ERROR_ACCESS_DENIED);
    EXPECT_NE(json.out.find("{\"action\":\"error\",\"path\":\"" + escaped + "\",\"message\":\"cannot list folder " +
                            escaped + ": " + reason + "\",\"error\":\"" + reason + "\"}\r\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"failed\":1,\"failures\":[\"cannot list folder " + escaped + ": "), std::string::npos)
        << json.out;

    CliResult top = RunCli({tree.path("src\\locked")});
    EXPECT_EQ(top.status, 1u);
    EXPECT_EQ(top.err, "tarnwick-cli: " + failure + "\r\n");
    EXPECT_EQ(Unlock("src/locked"),
              (Lines{"src/", "src/locked/", "src/locked/Debug/", "src/locked/Debug/b.txt", "src/locked/a.obj"}));
}
