// A renamed copy of the program takes its name from its file: every
// message box is captioned with the new name, and the notice names the new
// file. The dialogs' own captions come from their templates and stay.

#include "tarnwick_fixture.h"
#include "window_query.h"

#include "resource.h"

namespace {

class RenamedProgramTest : public TarnwickTest {
protected:
    std::string Program() override
    {
        const std::string copy = work.path("Sweeper.exe");
        if (!CopyFileA(gui::BuiltProgram().c_str(), copy.c_str(), FALSE))
            ADD_FAILURE() << "cannot copy the program: error " << GetLastError();
        return copy;
    }
};

TEST_F(RenamedProgramTest, EveryMessageCarriesTheNewName)
{
    EXPECT_EQ(gui::Text(dialog->window()), "Tarnwick");

    ASSERT_TRUE(dialog->TypeDirectory(""));
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(DismissMessageBox().caption, "Sweeper");

    ASSERT_TRUE(dialog->TypeDirectory(tree.path("missing")));
    ASSERT_TRUE(dialog->StartCleaning());
    gui::MessageBoxView box = DismissMessageBox();
    EXPECT_EQ(box.caption, "Sweeper");
    EXPECT_EQ(box.text, "Error! Probably the directory\n\n" + tree.path("missing") + "\n\n does not exist.");

    dialog->Click(IDC_LOG_TO_FILE);
    box = DismissMessageBox();
    EXPECT_EQ(box.caption, "Sweeper");
    EXPECT_EQ(
        box.text,
        "After cleaning, please check the file\n\n\tCleaning Log.txt\n\nin the folder where Sweeper.exe resides.");

    // A folder in the log file's place: the framework's error box.
    work.folder("Cleaning Log.txt");
    tree.file("main.obj");
    ASSERT_NO_FATAL_FAILURE(TypeTreeFolder());
    ASSERT_TRUE(dialog->StartCleaning());
    EXPECT_EQ(DismissMessageBox().caption, "Sweeper");
    EXPECT_FALSE(tree.exists("main.obj"));

    SendNotifyMessageA(dialog->window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = WaitForOtherDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(gui::Text(about), "About Tarnwick");
    EXPECT_TRUE(gui::PressAndWaitGone(about, IDOK));
}

}  // namespace
