// Cleaning runs started from the dialog on real temporary trees: what the
// log list shows and what is left on disk.

#include "tarnwick_fixture.h"
#include "wait_until.h"
#include "window_query.h"

#include "resource.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// A small project tree. Wine lists names sorted without regard to case, so
// the order of the log lines is known.
void MakeProject(const TempTree& tree)
{
    tree.file("a.obj");
    tree.file("Caf\xE9.ncb");  // a name outside ASCII, in code page 1252
    tree.file("main.cpp");
    tree.file("Debug\\sub\\notes.txt");
    tree.file("Debug\\x.pdb");
    tree.file("lib\\Old.LIB");
    tree.file("lib\\readme.txt");
    tree.file("Release\\app.exe");
    tree.file("res\\app.aps");
    tree.file("res\\app.ico");
}

class CleaningRunTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TarnwickTest::SetUp());
        MakeProject(tree);
        ASSERT_NO_FATAL_FAILURE(TypeTreeFolder());
    }
};

TEST_F(CleaningRunTest, DefaultsCleanTheTreeAndListEachStep)
{
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(dialog->Log(),
              (Lines{Deleting(tree, "a.obj"), Deleting(tree, "Caf\xE9.ncb"), Deleting(tree, "Debug\\sub\\notes.txt"),
                     Deleting(tree, "Debug\\x.pdb"), Removing(tree, "Debug"), Deleting(tree, "lib\\Old.LIB"),
                     Deleting(tree, "Release\\app.exe"), Removing(tree, "Release"), Deleting(tree, "res\\app.aps")}));
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    for (const char* gone : {"a.obj", "Caf\xE9.ncb", "Debug", "Release", "lib\\Old.LIB", "res\\app.aps"})
        EXPECT_FALSE(tree.exists(gone)) << gone;
    for (const char* kept : {"main.cpp", "lib\\readme.txt", "res\\app.ico"}) EXPECT_TRUE(tree.exists(kept)) << kept;
    EXPECT_FALSE(work.exists("Cleaning Log.txt")) << "a log file without \"&Log to a file\"";
}

TEST_F(CleaningRunTest, CheckBoxesChangedJustBeforeThePressTakeEffect)
{
    dialog->Click(IDC_CLEAN_DEBUG);         // off: Debug is walked like any folder
    dialog->Click(IDC_KEEP_EMPTY);          // on: Release is emptied but stays
    dialog->Click(IDC_INTERMEDIATE_FILES);  // off: .obj, .ncb and .aps stay
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(dialog->Log(), (Lines{Deleting(tree, "Debug\\x.pdb"), Deleting(tree, "lib\\Old.LIB"),
                                    Deleting(tree, "Release\\app.exe")}));
    for (const char* kept : {"a.obj", "Caf\xE9.ncb", "Debug\\sub\\notes.txt", "Release", "res\\app.aps"})
        EXPECT_TRUE(tree.exists(kept)) << kept;
    EXPECT_FALSE(tree.exists("Release\\app.exe"));
}

TEST_F(CleaningRunTest, SecondRunReplacesTheFirstRunsLines)
{
    ASSERT_TRUE(dialog->StartCleaning());
    ASSERT_EQ(dialog->Log().size(), 9u);
    tree.file("new.ilk");
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(dialog->Log(), (Lines{Deleting(tree, "new.ilk")}));
}

// The ways a user starts a run from the keyboard and the mouse. Keys go
// through the dialog's message loop, so the run is awaited by its result.
struct StartWay {
    const char* name;
    std::function<void(gui::MainDialog&)> start;
};

class WaysToStartTest : public CleaningRunTest, public ::testing::WithParamInterface<StartWay> {};

TEST_P(WaysToStartTest, RunTheCleaningAndKeepTheDialogOpen)
{
    ASSERT_TRUE(gui::IsInsideTempFolder(dialog->Directory()));
    GetParam().start(*dialog);
    ASSERT_TRUE(gui::WaitUntil([&] { return dialog->Log().size() == 9u; })) << dialog->Log().size() << " lines";
    EXPECT_FALSE(tree.exists("a.obj"));
    EXPECT_FALSE(process->HasExited());
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Ways, WaysToStartTest,
                         ::testing::Values(StartWay{"Click", [](gui::MainDialog& d) { d.Click(IDC_START_CLEANING); }},
                                           StartWay{"EnterOnTheButton",
                                                    [](gui::MainDialog& d) {
                                                        ASSERT_TRUE(d.FocusOn(IDC_START_CLEANING));
                                                        d.PressKey(VK_RETURN);
                                                    }},
                                           StartWay{"AltC", [](gui::MainDialog& d) { d.PressKey('C', true); }}),
                         [](const ::testing::TestParamInfo<StartWay>& info) { return std::string(info.param.name); });

// A double click on "Start &Cleaning" with the real mouse, on a tree big
// enough that the run takes a while: the second click arrives while the
// first run holds the dialog. It is dropped, so the list and the log file
// keep the first run's lines; a click after the run still starts a run.
class DoubleClickTest : public TarnwickTest {
protected:
    static constexpr int kFiles = 2000;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TarnwickTest::SetUp());
        for (int i = 0; i < kFiles; ++i) tree.file("f" + std::to_string(10000 + i) + ".obj");
        ASSERT_NO_FATAL_FAILURE(TypeTreeFolder());
        dialog->Click(IDC_LOG_TO_FILE);
        DismissMessageBox();
        ASSERT_TRUE(dialog->IsChecked(IDC_LOG_TO_FILE));
    }

    // Waits until the dialog has served everything queued for it: the run
    // the clicks started, and a second one if a click got through.
    void WaitUntilIdle()
    {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(gui::Settle(dialog->window(), 120000));
            Sleep(300);
        }
    }

    Lines FirstRunLines() const
    {
        Lines lines;
        for (int i = 0; i < kFiles; ++i) lines.push_back(Deleting(tree, "f" + std::to_string(10000 + i) + ".obj"));
        return lines;
    }
};

TEST_F(DoubleClickTest, TheSecondClickDoesNotWipeTheFirstRunsRecord)
{
    ASSERT_TRUE(dialog->MouseClicks(IDC_START_CLEANING, 2));
    ASSERT_TRUE(gui::WaitUntil([&] { return !tree.exists("f10000.obj"); }));
    ASSERT_NO_FATAL_FAILURE(WaitUntilIdle());
    const Lines shown = dialog->Log();
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(shown, FirstRunLines());
    std::string expected;
    for (const std::string& line : shown) expected += line + "\r\n";
    EXPECT_EQ(work.read("Cleaning Log.txt"), expected);
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());

    // A click of its own after the run clears the list and runs again.
    tree.file("later.map");
    ASSERT_TRUE(dialog->MouseClicks(IDC_START_CLEANING, 1));
    ASSERT_TRUE(gui::WaitUntil([&] { return !tree.exists("later.map"); }));
    ASSERT_NO_FATAL_FAILURE(WaitUntilIdle());
    EXPECT_EQ(dialog->Log(), (Lines{Deleting(tree, "later.map")}));
    EXPECT_EQ(work.read("Cleaning Log.txt"), Deleting(tree, "later.map") + "\r\n");
}

}  // namespace
