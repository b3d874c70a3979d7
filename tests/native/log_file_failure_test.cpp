// A log file that cannot be created or written: the file exception leaves
// the run after the cleaning, with the wait cursor ended and the log kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

#include "engine_run.h"
#include "file.h"
#include "mounts_expected.h"
#include "temp_tree.h"

namespace {

const char kLogFile[] = "Cleaning Log.txt";

class LogFileFailureTest : public ::testing::Test {
protected:
    // Cleans `tree` from the current directory `cwd` and returns the error
    // the run left with; fails the test if it left without one.
    CFileException RunExpectingFailure(const std::string& cwd)
    {
        InDirectory in(cwd);
        try {
            run.Start();
        } catch (const CFileException& error) {
            return error;
        }
        ADD_FAILURE() << "the run reported no error";
        return CFileException(CFileException::none, 0, "", "");
    }

    // What holds whatever went wrong with the file: the cleaning is done,
    // the lines are kept and the wait cursor is gone.
    void ExpectCleaningDone(std::size_t lines)
    {
        EXPECT_EQ(run.host.waitDepth, 0);
        EXPECT_EQ(run.host.events.back(), "end wait");
        EXPECT_EQ(run.Lines().size(), lines);
        EXPECT_TRUE(tree.listing().empty());
    }

    TempTree tree;
    TempTree cwd;
    TestRun run{tree.root()};
};

}  // namespace

TEST_F(LogFileFailureTest, AFolderInTheWayOfTheLogFile)
{
    tree.file("a.obj");
    cwd.folder(kLogFile);
    run.options.m_bLogToFile = 1;
    CFileException error = RunExpectingFailure(cwd.root());
    EXPECT_EQ(error.m_lOsError, EISDIR);
    EXPECT_STREQ(error.m_strFileName, kLogFile);
    EXPECT_STREQ(error.GetErrorMessage(), (std::string(kLogFile) + ": " + std::strerror(EISDIR)).c_str());
    ExpectCleaningDone(1);
}

TEST_F(LogFileFailureTest, ADeviceThatRefusesEveryWrite)
{
    tree.file("a.obj");
    cwd.link(kLogFile, "/dev/full");
    run.options.m_bLogToFile = 1;
    CFileException error = RunExpectingFailure(cwd.root());
    EXPECT_EQ(error.m_lOsError, ENOSPC);
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_STREQ(error.m_strFileName, kLogFile);
    ExpectCleaningDone(1);
}

TEST_F(LogFileFailureTest, AFileSystemThatFillsUpHalfway)
{
    // A private mount namespace: the small file system goes with this process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        SKIP_WITHOUT_MOUNTS(std::string("cannot make a private mount namespace: ") + std::strerror(errno));
    if (::mount("tarnwick-test", cwd.root().c_str(), "tmpfs", 0, "size=16k") != 0)
        SKIP_WITHOUT_MOUNTS(std::string("cannot mount a tmpfs: ") + std::strerror(errno));
    const int files = 300;  // about 40 kB of log, two and a half times the room
    for (int i = 0; i < files; ++i) tree.file("Debug/" + std::string(80, 'f') + std::to_string(i));
    run.options.m_bLogToFile = 1;
    CFileException error = RunExpectingFailure(cwd.root());
    EXPECT_EQ(error.m_lOsError, ENOSPC);
    ExpectCleaningDone(files + 1);
    // What did reach the disk is the start of the log, whole buffers.
    std::string written = FileBytes(cwd.path(kLogFile));
    EXPECT_GT(written.size(), 0u);
    EXPECT_EQ(written.size() % 4096, 0u);
    std::string expected;
    for (const std::string& line : run.Lines()) expected += line + "\r\n";
    EXPECT_EQ(expected.compare(0, written.size(), written), 0);
    EXPECT_EQ(::umount(cwd.root().c_str()), 0);
}
