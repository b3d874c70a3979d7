// The shell's folder picker behind the browse button: it opens over the
// main dialog with the desktop at its root, Cancel changes nothing, and a
// chosen folder lands in the directory box without starting a run.

#include "folder_picker.h"
#include "tarnwick_fixture.h"
#include "wait_until.h"
#include "window_query.h"

#include "resource.h"

namespace {

// Puts one object file inside "Pick Me" and one beside it, so a run on the chosen folder can be
// told from a run on its parent and from no run. The check box helpers form a pair: one makes the
// changes, the other confirms that they outlived the picker.
class FolderPickerTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        // A fatal failure in a called function only leaves that function; the macro makes this one
        // return too, before it uses the tree.
        ASSERT_NO_FATAL_FAILURE(TarnwickTest::SetUp());
        tree.file("Pick Me\\main.obj");
        tree.file("main.obj");
    }

    // Opens the picker with the browse button; null if it does not come.
    HWND OpenPicker()
    {
        dialog->Click(IDC_BROWSE);
        HWND picker = WaitForOtherDialog();
        // ASSERT cannot be used in a function that returns a value, so each caller asserts on the
        // null itself.
        EXPECT_NE(picker, nullptr) << "the folder picker did not open";
        return picker;
    }

    // Ticks "Keep empty folders" and clears "Other files": changes that
    // live only in the controls until the dialog next reads them.
    void ChangeTwoCheckBoxes()
    {
        dialog->Click(IDC_KEEP_EMPTY);
        dialog->Click(IDC_OTHER_FILES);
        // These also pin the starting state: a click toggles, so the first box must have been
        // clear and the second ticked.
        ASSERT_TRUE(dialog->IsChecked(IDC_KEEP_EMPTY));
        ASSERT_FALSE(dialog->IsChecked(IDC_OTHER_FILES));
    }

    void ExpectTheChangedCheckBoxes()
    {
        EXPECT_TRUE(dialog->IsChecked(IDC_KEEP_EMPTY));
        EXPECT_FALSE(dialog->IsChecked(IDC_OTHER_FILES));
        // This box is not clicked by these tests, so it shows whether the picker disturbed a
        // control they left alone.
        EXPECT_TRUE(dialog->IsChecked(IDC_CLEAN_DEBUG));
    }

    // Nothing was cleaned: no log line, both files still there.
    void ExpectNoRun()
    {
        EXPECT_TRUE(dialog->Log().empty());
        EXPECT_TRUE(tree.exists("main.obj"));
        EXPECT_TRUE(tree.exists("Pick Me\\main.obj"));
        EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    }
};

TEST_F(FolderPickerTest, OpensOverTheDialogWithTheDesktopAtTheRoot)
{
    // A typed folder gives the picker something it could preselect; the selection check below
    // relies on it.
    ASSERT_NO_FATAL_FAILURE(TypeTreeFolder("Pick Me"));
    HWND window = OpenPicker();
    ASSERT_NE(window, nullptr);
    gui::FolderPicker picker(window);
    EXPECT_EQ(GetWindow(window, GW_OWNER), dialog->window());
    // The picker being visible does not prove that its owner is already disabled, so the state is
    // polled.
    EXPECT_TRUE(gui::WaitUntil([&] { return !IsWindowEnabled(dialog->window()); }, 5000))
        << "the main dialog takes input while the picker is open";
    EXPECT_EQ(picker.Title(), "Select Path For Output Files");

    ASSERT_NE(picker.tree(), nullptr);
    const HTREEITEM root = picker.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(picker.ItemText(root), "Desktop");
    // The root's next sibling is null when it is the only item on its level.
    EXPECT_EQ(SendMessageW(picker.tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(root)), 0)
        << "more than one root";
    const HTREEITEM selected = picker.Selection();
    // No selection and the desktop both pass; starting at the typed folder does not.
    EXPECT_TRUE(selected == nullptr || selected == root)
        << "the picker preselected \"" << picker.ItemText(selected) << "\"";

    // Only file-system folders can be chosen.
    ASSERT_TRUE(picker.Select({"My Computer", "Control Panel"}));
    // The button may change some time after the selection does. Seeing it disabled here first
    // gives the later wait for the enabled state its meaning.
    EXPECT_TRUE(gui::WaitUntil([&] { return !picker.IsOkEnabled(); }, 5000)) << "OK is available for the Control Panel";
    ASSERT_TRUE(picker.Select(gui::PickerRouteTo(tree.path("Pick Me"))));
    EXPECT_TRUE(gui::WaitUntil([&] { return picker.IsOkEnabled(); }, 5000)) << "OK is not available for a folder";

    ASSERT_TRUE(gui::PressAndWaitGone(window, IDCANCEL));
    // The main dialog must take input again once the picker is gone.
    EXPECT_TRUE(gui::WaitUntil([&] { return IsWindowEnabled(dialog->window()) != FALSE; }, 5000));
}

TEST_F(FolderPickerTest, EnterOnTheBrowseButtonOpensIt)
{
    ASSERT_TRUE(dialog->FocusOn(IDC_BROWSE));
    // The key goes to whatever has the focus, so the browse button must have it first.
    dialog->PressKey(VK_RETURN);
    HWND window = WaitForOtherDialog();
    // The extra values tell apart a program that ended, a focus that went elsewhere and a button
    // whose style changed.
    ASSERT_NE(window, nullptr) << "the folder picker did not open; program ended: " << process->HasExited()
                               << ", focus " << dialog->Focus() << ", browse " << dialog->item(IDC_BROWSE) << ", style "
                               << std::hex << GetWindowLongA(dialog->item(IDC_BROWSE), GWL_STYLE);
    EXPECT_EQ(gui::FolderPicker(window).Title(), "Select Path For Output Files");
    ASSERT_TRUE(gui::PressAndWaitGone(window, IDCANCEL));
    // Cancel must close the picker alone, not the program.
    EXPECT_FALSE(process->HasExited());
}

TEST_F(FolderPickerTest, CancelLeavesTheTypedTextAndTheCheckBoxes)
{
    // The trailing separator and a folder that SetUp does not create would reveal any tidying or
    // checking of the text.
    const std::string typed = tree.path("typed by hand\\");
    ASSERT_TRUE(dialog->TypeDirectory(typed));
    ASSERT_NO_FATAL_FAILURE(ChangeTwoCheckBoxes());
    HWND window = OpenPicker();
    ASSERT_NE(window, nullptr);
    gui::FolderPicker picker(window);
    // A real folder is selected before Cancel, so a dialog that took the selection regardless
    // would change the box.
    ASSERT_TRUE(picker.Select(gui::PickerRouteTo(tree.path("Pick Me"))));
    ASSERT_TRUE(gui::PressAndWaitGone(window, IDCANCEL));
    EXPECT_EQ(dialog->Directory(), typed);
    ExpectTheChangedCheckBoxes();
    ExpectNoRun();
}

TEST_F(FolderPickerTest, ChosenFolderFillsTheBoxAndStartsNoRun)
{
    // Changed before the picker opens: if filling the directory box also rewrote the other
    // controls from older values, these ticks would be lost.
    ASSERT_NO_FATAL_FAILURE(ChangeTwoCheckBoxes());
    HWND window = OpenPicker();
    ASSERT_NE(window, nullptr);
    gui::FolderPicker picker(window);
    ASSERT_TRUE(picker.Select(gui::PickerRouteTo(tree.path("Pick Me"))));
    ASSERT_TRUE(gui::PressAndWaitGone(window, IDOK));
    EXPECT_EQ(dialog->Directory(), tree.path("Pick Me"));
    ExpectTheChangedCheckBoxes();
    ExpectNoRun();

    // The user still presses Start Cleaning, and the run takes the folder.
    ASSERT_TRUE(dialog->StartCleaning());
    // Exactly one line: the run starts inside "Pick Me" and does not reach the file beside it.
    EXPECT_EQ(dialog->Log(), std::vector<std::string>{Deleting(tree, "Pick Me\\main.obj")});
    EXPECT_TRUE(tree.exists("main.obj"));
}

TEST_F(FolderPickerTest, DriveRootKeepsItsSeparator)
{
    HWND window = OpenPicker();
    ASSERT_NE(window, nullptr);
    gui::FolderPicker picker(window);
    ASSERT_TRUE(picker.Select({"My Computer", "C:"}));
    ASSERT_TRUE(gui::PressAndWaitGone(window, IDOK));
    // The separator matters because "C:" alone means the current directory on that drive. This
    // case does not start a run, and StartCleaning would refuse the drive root.
    EXPECT_EQ(dialog->Directory(), "C:\\");
    ExpectNoRun();
}

}  // namespace
