// Folders that cannot be listed, files in a folder that cannot be written,
// and a current directory that takes no new file. Mode 000 and 0555 stop
// root only without CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH: CTest starts this program under
// `setpriv --bounding-set -dac_override,-dac_read_search`.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>

#include "engine_run.h"
#include "file.h"
#include "temp_tree.h"

namespace {

// Runs the engine and the POSIX file system against folders whose mode forbids listing or writing,
// and checks the messages, the log lines and what is left on disk. The fixture first proves that
// mode 000 really stops this process, since the tests would mean nothing otherwise. A test then
// fills and locks a folder, runs the cleaning, and unlocks the folder to look inside. A walked
// folder that cannot be listed yields the message built here, while a build output folder yields
// none.
std::string NotFound(const std::string& path)
{
    return "Error! Probably the directory\n\n" + path + "\n\n does not exist.";
}

class UnlistableFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.folder("probe");
        tree.chmod("probe", 0);
        DIR* dir = ::opendir(tree.path("probe").c_str());
        if (dir) ::closedir(dir);
        // The mode is put back before the assertion, because a failed ASSERT leaves SetUp at once
        // and skips what follows.
        tree.chmod("probe", 0755);
        ASSERT_EQ(dir, nullptr) << "a mode-000 folder can be listed here: run this test without "
                                   "CAP_DAC_OVERRIDE, as ctest does (setpriv --bounding-set "
                                   "-dac_override,-dac_read_search)";
        ::rmdir(tree.path("probe").c_str());
    }

    // Locks a folder with content, so that a test can check it was not touched.
    void Lock(const std::string& relative)
    {
        // The content has to go in before the mode changes, as nothing can be created in the
        // folder afterwards. Both files are of a kind the cleaning would delete if it got in.
        tree.file(relative + "/a.obj");
        tree.file(relative + "/Debug/b.txt");
        tree.chmod(relative, 0);
    }

    // Returns the listing of the whole tree, not of the unlocked folder alone, so expected values
    // include the parent folders as well.
    std::vector<std::string> Unlock(const std::string& relative)
    {
        tree.chmod(relative, 0755);
        return tree.listing();
    }

    TempTree tree;
};

}  // namespace

TEST_F(UnlistableFolderTest, ASubfolderThatCannotBeListedIsReportedAndItsSiblingsCleaned)
{
    Lock("src/locked");
    tree.file("src/a.obj");
    tree.file("src/zz/b.obj");
    tree.file("c.obj");
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.host.messages.size(), 1u);
    EXPECT_EQ(run.host.messages[0].text, NotFound(tree.path("src/locked")));
    EXPECT_EQ(run.host.messages[0].kind, kMessageError);
    EXPECT_EQ(Sorted(run.Lines()), Sorted({Deleting(tree.path("src/a.obj")), Deleting(tree.path("src/zz/b.obj")),
                                           Deleting(tree.path("c.obj"))}));
    EXPECT_EQ(Unlock("src/locked"),
              (std::vector<std::string>{"src/", "src/locked/", "src/locked/Debug/", "src/locked/Debug/b.txt",
                                        "src/locked/a.obj", "src/zz/"}));
}

TEST_F(UnlistableFolderTest, ATopFolderThatCannotBeListedIsReportedAsEntered)
{
    Lock("top");
    TestRun run(tree.path("top") + "/");
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.host.messages.size(), 1u);
    // The trailing slash is kept in the message: the folder is named as it was entered, not in a
    // tidied form.
    EXPECT_EQ(run.host.messages[0].text, NotFound(tree.path("top") + "/"));
    EXPECT_TRUE(run.Lines().empty());
    // The four entries are top itself, its a.obj, its Debug folder and the b.txt in there.
    EXPECT_EQ(Unlock("top").size(), 4u);
}

TEST_F(UnlistableFolderTest, ABuildOutputFolderThatCannotBeListedIsPassedOverInSilence)
{
    Lock("Debug");
    tree.folder("Release");
    tree.chmod("Release", 0);  // empty: its removal needs no listing
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.host.messages.empty());
    // Both folders get their removal line, but only Release goes. Debug still has its content, so
    // removing it fails without a message.
    EXPECT_EQ(Sorted(run.Lines()), Sorted({Removing(tree.path("Debug")), Removing(tree.path("Release"))}));
    EXPECT_EQ(Unlock("Debug"),
              (std::vector<std::string>{"Debug/", "Debug/Debug/", "Debug/Debug/b.txt", "Debug/a.obj"}));
}

TEST_F(UnlistableFolderTest, AFolderInsideAPurgeThatCannotBeListedStays)
{
    Lock("Release/sub");
    tree.file("Release/x.txt");
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_EQ(Sorted(run.Lines()), Sorted({Deleting(tree.path("Release/x.txt")), Removing(tree.path("Release"))}));
    // Five entries: Release, sub, and the a.obj, Debug and b.txt that Lock put in sub.
    // Release/x.txt is gone.
    EXPECT_EQ(Unlock("Release/sub").size(), 5u);
}

TEST_F(UnlistableFolderTest, FilesInAFolderThatCannotBeWrittenStayWithTheirLines)
{
    tree.file("Debug/a.txt");
    tree.file("Debug/sub/b.txt");
    tree.file("src/c.obj");
    // Mode 0555 still lets the folder be listed and entered. Deleting an entry needs write
    // permission on the folder that holds it, so a.txt stays, while b.txt goes because sub keeps
    // its own mode. The emptied sub stays too, since it is an entry of Debug.
    tree.chmod("Debug", 0555);
    tree.chmod("src", 0555);
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    tree.chmod("Debug", 0755);
    tree.chmod("src", 0755);
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_EQ(Sorted(run.Lines()), Sorted({Deleting(tree.path("Debug/a.txt")), Deleting(tree.path("Debug/sub/b.txt")),
                                           Removing(tree.path("Debug")), Deleting(tree.path("src/c.obj"))}));
    // Inside the writable subfolder the purge went on.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/a.txt", "Debug/sub/", "src/", "src/c.obj"}));
}

TEST_F(UnlistableFolderTest, TheFileSystemRefusesToListIt)
{
    Lock("locked");
    PosixFileSystem files;
    EXPECT_EQ(files.OpenFolder(tree.path("locked").c_str()), nullptr);
    Unlock("locked");
}

TEST_F(UnlistableFolderTest, ALogFileThatCannotBeCreatedLeavesTheRunAfterTheCleaning)
{
    TempTree cwd;
    // The current directory is made read-only before the run, so creating the log file there fails
    // with EACCES.
    cwd.chmod(".", 0555);
    tree.file("a.obj");
    InDirectory in(cwd.root());
    TestRun run(tree.root());
    run.options.m_bLogToFile = 1;
    try {
        run.Start();
        ADD_FAILURE() << "no CFileException";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_lOsError, EACCES);
        EXPECT_EQ(error.m_cause, CFileException::accessDenied);
        EXPECT_STREQ(error.m_strFileName, "Cleaning Log.txt");
    }
    // These checks come after the catch block, so they show the state once the exception has left
    // the run: the wait has ended, the line is kept and a.obj is deleted.
    EXPECT_EQ(run.host.waitDepth, 0);
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{Deleting(tree.path("a.obj"))}));
    EXPECT_FALSE(tree.exists("a.obj"));
    cwd.chmod(".", 0755);
    EXPECT_FALSE(cwd.exists("Cleaning Log.txt"));
}
