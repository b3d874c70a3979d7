/*
 * Starts a separate copy of the dialog program for each test and carries out the steps that tests
 * share: typing a folder, waiting for a second window, and closing a message box. SetUp has to
 * fill process and dialog first, because the helpers that touch windows dereference both.
 */
#include "tarnwick_fixture.h"

#include "wait_until.h"
#include "window_query.h"

void TarnwickTest::SetUp()
{
    char display[256] = "";
    ASSERT_NE(GetEnvironmentVariableA("DISPLAY", display, sizeof display), 0u)
        << "no X display: run the Windows tests under xvfb-run, as scripts/test.sh does";
    // A failed ASSERT leaves SetUp at once and GoogleTest then skips the test body, so no test
    // runs with a null dialog.
    process = std::make_unique<gui::TarnwickProcess>(Program(), work.root(), Arguments());
    ASSERT_TRUE(process->started());
    HWND window = process->WaitForMainDialog();
    ASSERT_NE(window, nullptr) << "the main dialog did not open";
    dialog = std::make_unique<gui::MainDialog>(window);
}

std::string TarnwickTest::TreePath(const std::string& relative) const
{
    return relative.empty() ? tree.root() : tree.path(relative);
}

void TarnwickTest::TypeTreeFolder(const std::string& relative)
{
    ASSERT_TRUE(dialog->TypeDirectory(TreePath(relative))) << "the box reads \"" << dialog->Directory() << "\"";
}

HWND TarnwickTest::WaitForOtherDialog() { return gui::WaitForOtherDialog(process->id(), dialog->window()); }

gui::MessageBoxView TarnwickTest::DismissMessageBox()
{
    HWND box = WaitForOtherDialog();
    if (!box || !gui::IsMessageBox(box)) {
        ADD_FAILURE() << "no message box opened";
        return {};
    }
    // Read first, since the box is gone after OK.
    gui::MessageBoxView view = gui::ReadMessageBox(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog->window()) << "the box is not modal over the main dialog";
    EXPECT_TRUE(gui::PressAndWaitGone(box, IDOK)) << "the box did not close on OK";
    return view;
}

bool TarnwickTest::OnlyTheMainDialogIsOpen()
{
    // Without this wait, a box that is about to open would be missed.
    gui::Settle(dialog->window());
    return gui::OtherDialogs(process->id(), dialog->window()).empty();
}

std::string Deleting(const TempTree& tree, const std::string& relative)
{
    return "Deleting file " + tree.path(relative);
}

std::string Removing(const TempTree& tree, const std::string& relative)
{
    return "Removing directory " + tree.path(relative);
}
