// The cleaning run: its steps in order, the emptiness test, and the log
// file written byte for byte into the current directory.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

const char kLogFile[] = "Cleaning Log.txt";

// The last line gets its CR LF too, and no lines give an empty string, so the result can be
// compared with the whole file.
std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// A tree to clean and, apart from it, the current directory the log file goes to.
class CleaningRunTest : public ::testing::Test {
protected:
    std::string LogFile() const { return cwd.path(kLogFile); }

    TempTree tree;
    TempTree cwd;
    // Declared after cwd because it is initialized from it; members are destroyed in reverse, so
    // it also goes before that folder does.
    InDirectory inCwd{cwd.root()};
};

}  // namespace

TEST_F(CleaningRunTest, StepsRunInOrderAndTheWaitCursorEndsOnce)
{
    tree.file("a.obj");
    TestRun run(tree.root());
    // Were this line to survive the start of the run, the comparison of the lines below would
    // fail.
    run.log.Append("a line of the previous run");
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.host.events, (std::vector<std::string>{"clear log", "begin wait", "read options", "end wait"}));
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{Deleting(tree.path("a.obj"))}));
}

TEST_F(CleaningRunTest, AnEmptyDirectoryIsRefusedBeforeAnythingIsTouched)
{
    // Bait: a run that took the empty directory to mean the current one would delete this file.
    cwd.file("a.obj");
    cwd.file(kLogFile, "old log\r\n");
    TestRun run("");
    // With logging on, the old log must still survive, as a refused run does not reach the writing
    // of the file.
    run.options.m_bLogToFile = 1;
    run.log.Append("a line of the previous run");
    EXPECT_FALSE(run.Start());
    EXPECT_EQ(run.host.events,
              (std::vector<std::string>{"clear log", "begin wait", "read options", "message", "end wait"}));
    ASSERT_EQ(run.host.messages.size(), 1u);
    EXPECT_EQ(run.host.messages[0].text, "Please enter or choose a directory.");
    EXPECT_EQ(run.host.messages[0].kind, kMessageOk);
    EXPECT_TRUE(run.Lines().empty());
    EXPECT_TRUE(cwd.exists("a.obj"));
    EXPECT_EQ(FileBytes(LogFile()), "old log\r\n");
}

TEST_F(CleaningRunTest, WhatTheUserSetJustBeforeThePressTakesEffect)
{
    tree.file("a.obj");
    tree.file("a.pdb");
    TestRun run("");
    // The run is built with an empty directory and gets its real settings only while it reads the
    // options. Had it tested the directory or the log setting earlier, it would refuse to start or
    // write no file.
    run.host.onReadOptions = [&] {
        run.options.m_strDirectory = tree.root().c_str();
        run.options.m_bDebuggingFiles = 0;
        run.options.m_bLogToFile = 1;
    };
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{Deleting(tree.path("a.obj"))}));
    EXPECT_TRUE(tree.exists("a.pdb"));
    EXPECT_EQ(FileBytes(LogFile()), JoinCrLf(run.Lines()));
}

TEST_F(CleaningRunTest, ADirectoryOfBlanksGoesToTheWalker)
{
    // Three blanks are not empty, so the run is not refused: Start returns true and the error
    // names the blanks as they were given.
    TestRun run("   ");
    EXPECT_TRUE(run.Start());
    ASSERT_EQ(run.host.messages.size(), 1u);
    EXPECT_EQ(run.host.messages[0].text, "Error! Probably the directory\n\n   \n\n does not exist.");
    EXPECT_EQ(run.host.messages[0].kind, kMessageError);
}

TEST_F(CleaningRunTest, TheLogFileHoldsTheLinesByteForByte)
{
    tree.file("Debug/caf\xE9 \xC4.pdb");  // bytes above 0x7F are written unchanged
    // The percent sign shows that names are not taken as a format string, which would alter this
    // line.
    tree.file("src/100%s.obj");
    tree.file("src/keep.cpp");
    // If the file were overwritten without being cut to length, some of these 10000 bytes would
    // remain after the new lines.
    cwd.file(kLogFile, std::string(10000, 'o'));  // longer than the new content
    TestRun run(tree.root());
    run.options.m_bLogToFile = 1;
    ASSERT_TRUE(run.Start());
    std::vector<std::string> lines = run.Lines();
    // Two by-products and the Debug folder make three lines; keep.cpp stays and has none.
    ASSERT_EQ(lines.size(), 3u);
    std::string bytes = FileBytes(LogFile());
    EXPECT_EQ(bytes, JoinCrLf(lines));
    std::size_t size = 0;
    // The 2 is for CR LF: a line of 30 characters takes 32 bytes in the file.
    for (const std::string& line : lines) size += line.size() + 2;
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(bytes.compare(0, 14, "Deleting file "), 0) << "no byte-order mark or header";
}

TEST_F(CleaningRunTest, ALongLogCrossesManyBuffersIntact)
{
    // "Release/" and the name take at least 8 + 45 = 53 bytes a line, so 400 lines exceed 21200
    // bytes, above the 20480 checked below.
    for (int i = 0; i < 400; ++i) tree.file("Release/" + std::string(40, 'n') + std::to_string(i) + ".txt");
    TestRun run(tree.root());
    run.options.m_bLogToFile = 1;
    ASSERT_TRUE(run.Start());
    // One line for each of the 400 files and one for the Release folder.
    ASSERT_EQ(run.Lines().size(), 401u);
    std::string bytes = FileBytes(LogFile());
    EXPECT_GT(bytes.size(), 5 * 4096u);
    EXPECT_EQ(bytes, JoinCrLf(run.Lines()));
}

TEST_F(CleaningRunTest, AnEmptyLogGivesAFileOfZeroBytes)
{
    tree.file("keep.cpp");
    cwd.file(kLogFile, "old log\r\n");
    TestRun run(tree.root());
    run.options.m_bLogToFile = 1;
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.Lines().empty());
    EXPECT_EQ(FileBytes(LogFile()), "");
}

TEST_F(CleaningRunTest, AMissingDirectoryStillWritesTheEmptyLog)
{
    cwd.file(kLogFile, "old log\r\n");
    TestRun run(tree.path("missing"));
    run.options.m_bLogToFile = 1;
    // A missing directory still counts as a run that started, unlike an empty one, so the old log
    // is replaced by an empty file.
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.host.messages.size(), 1u);
    EXPECT_EQ(FileBytes(LogFile()), "");
}

TEST_F(CleaningRunTest, WithTheBoxClearNoFileIsCreatedOrChanged)
{
    tree.file("a.obj");
    TestRun run(tree.root());
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(cwd.exists(kLogFile));

    // The first half shows that no file is created, this half that an existing one is left alone.
    // The earlier run took a.obj, which leaves b.obj as the single line.
    tree.file("b.obj");
    cwd.file(kLogFile, "old log\r\n");
    TestRun again(tree.root());
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.Lines().size(), 1u);
    EXPECT_EQ(FileBytes(LogFile()), "old log\r\n");
}

TEST_F(CleaningRunTest, TheSecondRunReplacesTheFirstOnScreenAndInTheFile)
{
    tree.file("one/a.obj");
    tree.file("one/b.obj");
    TestRun run(tree.root());
    run.options.m_bLogToFile = 1;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Lines().size(), 2u);

    // The first run already took both files in "one", so the same TestRun now finds just this one.
    // Its log is a line shorter than the last, so appended or leftover text would show.
    tree.file("two/c.obj");
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{Deleting(tree.path("two/c.obj"))}));
    EXPECT_EQ(FileBytes(LogFile()), JoinCrLf(run.Lines()));
}
