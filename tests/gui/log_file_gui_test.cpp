// "Cleaning Log.txt" as the dialog writes it into the program's current
// directory: byte for byte the list's lines, what happens when it cannot
// be written, and that it is never written through a link or into a pipe.

#include "tarnwick_fixture.h"

#include "linux_side.h"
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

// What someone who can write in the program's folder may leave there under
// the log file's name. `make` runs in a shell with $work the program's
// folder and $outside a folder beside it; `held` says whether the obstacle
// kept every byte of the log away.
struct Obstacle {
    const char* name;
    const char* make;
    const char* reason;
    const char* held;
};

void PrintTo(const Obstacle& o, std::ostream* out) { *out << o.name; }

const Obstacle kObstacles[] = {
    {"LinkToAFileOutside",
     "echo precious > \"$outside/victim.txt\" && ln -s \"$outside/victim.txt\" \"$work/Cleaning Log.txt\"",
     "it is a link",
     "test \"$(cat \"$outside/victim.txt\")\" = precious && test \"$(ls -A \"$outside\")\" = victim.txt"},
    {"DanglingLink", "ln -s \"$outside/made.txt\" \"$work/Cleaning Log.txt\"", "it is a link that leads nowhere",
     "test -z \"$(ls -A \"$outside\")\""},
    // A reader waits on the pipe, so a writer could open it and pour the log in.
    {"NamedPipeWithAReader",
     "mkfifo \"$work/Cleaning Log.txt\" && "
     "( (timeout 120 cat \"$work/Cleaning Log.txt\" > \"$outside/read\"; touch \"$outside/done\") &)",
     "it is a named pipe",
     // The program's own open and close may have ended the reader already.
     "{ test -e \"$outside/done\" || timeout 10 sh -c ': > \"$1\"' sh \"$work/Cleaning Log.txt\"; } && "
     "for i in $(seq 100); do test -e \"$outside/done\" && break; sleep 0.1; done && test -e \"$outside/done\" && test ! -s \"$outside/read\""},
};

class LogFileObstacleTest : public LogFileTest, public ::testing::WithParamInterface<Obstacle> {
protected:
    std::string Shell(const std::string& script) const
    {
        return RunShell("work=" + Quoted(UnixPath(work.root())) + "; outside=" + Quoted(UnixPath(outside.root())) +
                        "\n" + script);
    }

    TempTree outside;
};

// The box is the one a file that cannot be created brings up, with the
// reason in place of the system's; the run itself is done and listed.
TEST_P(LogFileObstacleTest, IsNeverWrittenThroughAndTheErrorBoxSaysWhy)
{
    Shell(GetParam().make);
    ASSERT_NO_FATAL_FAILURE(TickLogToFile());
    ASSERT_TRUE(dialog->StartCleaning());
    const gui::MessageBoxView box = DismissMessageBox();
    EXPECT_EQ(box.caption, "Tarnwick");
    EXPECT_EQ(box.text, std::string("Cannot write the file \"Cleaning Log.txt\".\n\n") + GetParam().reason);
    EXPECT_EQ(box.buttons, Lines{"OK"});
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    EXPECT_EQ(dialog->Log(), Expected());
    EXPECT_FALSE(tree.exists("a.obj"));
    Shell(GetParam().held);
    // Only the obstacle is left in the program's folder, and it is still what it was.
    EXPECT_EQ(
        Shell("ls -A \"$work\" && test -L \"$work/Cleaning Log.txt\" -o -p \"$work/Cleaning Log.txt\" && echo same"),
        "Cleaning Log.txt\nsame\n");
    // Win32 would act on a link's target: the Linux side clears it.
    Shell("rm -f \"$work/Cleaning Log.txt\" \"$outside\"/*");
}

INSTANTIATE_TEST_SUITE_P(Obstacles, LogFileObstacleTest, ::testing::ValuesIn(kObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
