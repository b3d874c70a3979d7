// "Cleaning Log.txt" as the dialog writes it into the program's current
// directory: byte for byte the list's lines, and what happens when it
// cannot be written.

#include "tarnwick_fixture.h"

#include "resource.h"

namespace {

using Lines = std::vector<std::string>;

std::string Joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class LogFileTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TarnwickTest::SetUp());
        tree.file("a.obj");
        tree.file("Caf\xE9.pch");
        tree.file("Debug\\x.ilk");
        ASSERT_NO_FATAL_FAILURE(TypeTreeFolder());
    }

    // Ticks "&Log to a file" and closes the notice that the click shows.
    void TickLogToFile()
    {
        dialog->Click(IDC_LOG_TO_FILE);
        DismissMessageBox();
        ASSERT_TRUE(dialog->IsChecked(IDC_LOG_TO_FILE));
    }

    Lines Expected() const
    {
        return {Deleting(tree, "a.obj"), Deleting(tree, "Caf\xE9.pch"), Deleting(tree, "Debug\\x.ilk"),
                Removing(tree, "Debug")};
    }
};

TEST_F(LogFileTest, HoldsTheListsLinesByteForByteAndNothingElse)
{
    work.file("Cleaning Log.txt", std::string(5000, 'o') + "\r\nold content\r\n");
    ASSERT_NO_FATAL_FAILURE(TickLogToFile());
    ASSERT_TRUE(dialog->StartCleaning());
    const Lines shown = dialog->Log();
    EXPECT_EQ(shown, Expected());
    EXPECT_EQ(work.read("Cleaning Log.txt"), Joined(shown));
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
}

TEST_F(LogFileTest, SecondRunRewritesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(TickLogToFile());
    ASSERT_TRUE(dialog->StartCleaning());
    tree.file("b.map");
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(work.read("Cleaning Log.txt"), Joined({Deleting(tree, "b.map")}));
}

TEST_F(LogFileTest, MissingDirectoryGivesAnEmptyFile)
{
    work.file("Cleaning Log.txt", "old content\r\n");
    ASSERT_NO_FATAL_FAILURE(TickLogToFile());
    ASSERT_TRUE(dialog->TypeDirectory(tree.path("missing")));
    ASSERT_TRUE(dialog->StartCleaning());
    DismissMessageBox();
    EXPECT_TRUE(work.exists("Cleaning Log.txt"));
    EXPECT_EQ(work.read("Cleaning Log.txt"), "");
}

TEST_F(LogFileTest, EmptyDirectoryLeavesAnEarlierFileAlone)
{
    work.file("Cleaning Log.txt", "earlier run\r\n");
    ASSERT_NO_FATAL_FAILURE(TickLogToFile());
    ASSERT_TRUE(dialog->TypeDirectory(""));
    ASSERT_TRUE(dialog->StartCleaning());
    DismissMessageBox();
    EXPECT_EQ(work.read("Cleaning Log.txt"), "earlier run\r\n");
}

TEST_F(LogFileTest, WithoutTheTickNoFileIsWritten)
{
    work.file("Cleaning Log.txt", "earlier run\r\n");
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(dialog->Log(), Expected());
    EXPECT_EQ(work.read("Cleaning Log.txt"), "earlier run\r\n");
}

// A folder of the log file's name cannot be opened as a file: the
// framework's error box reports it, and the dialog carries on.
TEST_F(LogFileTest, FileThatCannotBeCreatedIsReportedAndTheDialogStaysUsable)
{
    work.folder("Cleaning Log.txt");
    ASSERT_NO_FATAL_FAILURE(TickLogToFile());
    ASSERT_TRUE(dialog->StartCleaning());
    const gui::MessageBoxView box = DismissMessageBox();
    EXPECT_EQ(box.caption, "Tarnwick");
    EXPECT_NE(box.text.find("Cleaning Log.txt"), std::string::npos) << box.text;
    EXPECT_EQ(box.buttons, Lines{"OK"});
    EXPECT_TRUE(box.hasIcon);
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    EXPECT_FALSE(process->HasExited());
    EXPECT_TRUE(IsWindowEnabled(dialog->window()));
    EXPECT_EQ(dialog->Log(), Expected()) << "the list lost the run's lines";
    EXPECT_FALSE(tree.exists("a.obj")) << "the cleaning done before the error was undone";

    // The next run goes the same way: nothing was left half open.
    tree.file("b.map");
    ASSERT_TRUE(dialog->StartCleaning());
    const gui::MessageBoxView again = DismissMessageBox();
    EXPECT_NE(again.text.find("Cleaning Log.txt"), std::string::npos) << again.text;
    EXPECT_EQ(dialog->Log(), (Lines{Deleting(tree, "b.map")}));
}

}  // namespace
