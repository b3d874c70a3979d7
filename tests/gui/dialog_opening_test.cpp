// The main dialog as it opens: every option at its default, the directory
// the user first sees, an empty log and the focus on the browse button.

#include "tarnwick_fixture.h"
#include "window_query.h"

#include "resource.h"

#include <cstdlib>

namespace {

struct CheckBoxDefault {
    int id;
    const char* caption;
    bool checked;
};

const CheckBoxDefault kCheckBoxDefaults[] = {
    {IDC_CLEAN_RELEASE, "Clean Release folders", true},
    {IDC_CLEAN_DEBUG, "Clean Debug folders", true},
    {IDC_KEEP_EMPTY, "Keep empty folders", false},
    {IDC_OUTPUT_FILES, "Output files (.exe .dll .ocx .lib)", true},
    {IDC_DEBUGGING_FILES, "Debugging files (.pch .pdb)", true},
    {IDC_LINKING_FILES, "Linking files (.ilk .map)", true},
    {IDC_COMPILING_FILES, "Compiling files (.bsc .idb .sbr)", true},
    {IDC_INTERMEDIATE_FILES, "Intermediate files (.aps .ncb .o .obj .opt .plg)", true},
    {IDC_OTHER_FILES, "Other files (.scc)", true},
    {IDC_LOG_TO_FILE, "&Log to a file", false},
};

void ExpectDefaults(const gui::MainDialog& dialog)
{
    EXPECT_EQ(gui::Text(dialog.window()), "Tarnwick");
    EXPECT_EQ(dialog.Directory(), "D:\\Cpp");
    for (const CheckBoxDefault& box : kCheckBoxDefaults) {
        EXPECT_EQ(gui::Text(dialog.item(box.id)), box.caption);
        EXPECT_EQ(dialog.IsChecked(box.id), box.checked) << box.caption;
    }
    EXPECT_TRUE(dialog.Log().empty());
    EXPECT_EQ(dialog.Focus(), dialog.item(IDC_BROWSE)) << "the focus is not on the browse button";
}

// Started plainly, and started with arguments that a command-line program
// might act on: the dialog program reads no command line.
class DialogOpeningTest : public TarnwickTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Arguments() override { return GetParam(); }
};

TEST_P(DialogOpeningTest, ShowsTheDefaults) { ExpectDefaults(*dialog); }

INSTANTIATE_TEST_SUITE_P(CommandLines, DialogOpeningTest,
                         ::testing::Values("", "C:\\users --help /s \"Cleaning Log.txt\""));

using MainDialogWindowTest = TarnwickTest;

TEST_F(MainDialogWindowTest, IsTheProgramsOnlyWindowCentredOnTheScreen)
{
    const std::vector<HWND> windows = gui::TopLevelWindows(process->id());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], dialog->window());
    EXPECT_EQ(GetWindow(dialog->window(), GW_OWNER), nullptr);

    RECT work, window;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog->window(), &window);
    EXPECT_LE(std::abs((window.left + window.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((window.top + window.bottom) - (work.top + work.bottom)), 2);
}

// Wine answers WM_GETICON from another process with 0 even for a window
// with icons; the caption's icon is looked at on the screen instead.
TEST_F(MainDialogWindowTest, BrowseButtonShowsAnIcon)
{
    EXPECT_NE(SendMessageA(dialog->item(IDC_BROWSE), BM_GETIMAGE, IMAGE_ICON, 0), 0)
        << "the browse button shows no icon";
}

}  // namespace
