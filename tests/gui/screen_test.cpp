// What the display shows: a picture of the open dialog, kept as a build
// artifact, and the icons of the program's message boxes. These cases run
// alone, since another program's window could cover the one looked at.

#include "screen.h"
#include "tarnwick_fixture.h"

#include "resource.h"

#include <functional>

namespace {

// Colours are compared exactly, which a display of fewer bits per pixel
// cannot show.
class ScreenTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        HDC screen = GetDC(nullptr);
        const int bits = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        if (bits < 24)
            GTEST_SKIP() << "the display has " << bits << " bits per pixel; these cases need 24, as from "
                         << "xvfb-run -s \"-screen 0 1280x1024x24\" (scripts/test.sh)";
        TarnwickTest::SetUp();
    }
};

TEST_F(ScreenTest, PictureOfTheOpenDialogIsSaved)
{
    const std::string picture = std::string(TARNWICK_ARTIFACTS_UNIX_PATH) + "/tarnwick-dialog.png";
    ASSERT_TRUE(gui::SaveScreenshot(dialog->window(), picture)) << "no picture at " << picture;
    std::string windowsPath = "Z:" + picture;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    unsigned char header[24] = {};
    DWORD read = 0;
    ReadFile(file, header, sizeof header, &read, nullptr);
    CloseHandle(file);
    ASSERT_EQ(read, sizeof header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 8), "\x89PNG\r\n\x1A\n");
    // The picture has the window's size (big-endian width and height).
    RECT area;
    GetWindowRect(dialog->window(), &area);
    const long width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    const long height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    EXPECT_EQ(width, area.right - area.left);
    EXPECT_EQ(height, area.bottom - area.top);
}

// The program's own icons, loaded from its file as the system loads them.
class IconTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenTest::SetUp());
        if (IsSkipped()) return;
        module = LoadLibraryExA(gui::BuiltProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        if (module) FreeLibrary(module);
    }
    HICON Icon(int id, int size) const
    {
        return static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
    }
    HMODULE module = nullptr;
};

TEST_F(IconTest, CaptionShowsTheApplicationIcon)
{
    RECT window;
    GetWindowRect(dialog->window(), &window);
    const int small = GetSystemMetrics(SM_CXSMICON);
    RECT caption = {window.left, window.top, window.left + 4 * small,
                    window.top + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME)};
    // The program hands the caption its standard-size icon, which the
    // system shrinks; its own small picture would do as well.
    const bool shown = gui::IconIsShown(caption, Icon(IDR_MAINFRAME, 32), small, small) ||
                       gui::IconIsShown(caption, Icon(IDR_MAINFRAME, small), small, small);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(gui::IconIsShown(caption, Icon(IDI_BROWSE, 32), small, small, 0)) << "the comparison sees any icon";
}

TEST_F(IconTest, BrowseButtonShowsItsPicture)
{
    // Without the focus rectangle, which the button draws over its picture.
    ASSERT_TRUE(dialog->FocusOn(IDC_DIRECTORY));
    // Inside the button's raised edge: the picture is drawn within it and
    // cut off where the button is smaller than the picture.
    RECT button;
    GetWindowRect(dialog->item(IDC_BROWSE), &button);
    InflateRect(&button, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    EXPECT_TRUE(gui::IconIsShown(button, Icon(IDI_BROWSE, 32), 32, 32));
    // Once the picture is on the screen, another one must not be found there.
    EXPECT_FALSE(gui::IconIsShown(button, Icon(IDR_MAINFRAME, 32), 32, 32, 0)) << "the comparison sees any icon";
}

TEST_F(IconTest, AboutBoxShowsTheApplicationIcon)
{
    SendNotifyMessageA(dialog->window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND box = WaitForOtherDialog();
    ASSERT_NE(box, nullptr);
    RECT area;
    GetWindowRect(box, &area);
    EXPECT_TRUE(gui::IconIsShown(area, Icon(IDR_MAINFRAME, 32), 32, 32));
    EXPECT_FALSE(gui::IconIsShown(area, Icon(IDI_BROWSE, 32), 32, 32, 0)) << "the comparison sees any icon";
    EXPECT_TRUE(gui::PressAndWaitGone(box, IDOK));
}

class MessageIconTest;

struct IconCase {
    const char* name;
    std::function<void(MessageIconTest&)> cause;
    gui::StandardIcon icon;
};

class MessageIconTest : public ScreenTest, public ::testing::WithParamInterface<IconCase> {
public:
    void Run(const std::string& directory)
    {
        ASSERT_TRUE(dialog->TypeDirectory(directory));
        ASSERT_TRUE(dialog->StartCleaning());
    }
    void RunWithoutTheLogFile()
    {
        work.folder("Cleaning Log.txt");
        dialog->Click(IDC_LOG_TO_FILE);
        DismissMessageBox();
        Run(tree.root());
    }
    void ClickLogToFile() { dialog->Click(IDC_LOG_TO_FILE); }
    std::string Missing() const { return tree.path("missing"); }
};

TEST_P(MessageIconTest, ShowsTheIconOfItsKind)
{
    ASSERT_NO_FATAL_FAILURE(GetParam().cause(*this));
    HWND box = WaitForOtherDialog();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(gui::IsMessageBox(box));
    EXPECT_STREQ(gui::Name(gui::MessageBoxIcon(box)), gui::Name(GetParam().icon));
    EXPECT_TRUE(gui::PressAndWaitGone(box, IDOK));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageIconTest,
    ::testing::Values(
        IconCase{"EmptyDirectory", [](MessageIconTest& t) { t.Run(""); }, gui::StandardIcon::Exclamation},
        IconCase{"MissingDirectory", [](MessageIconTest& t) { t.Run(t.Missing()); }, gui::StandardIcon::Stop},
        IconCase{"LogToFileNotice", [](MessageIconTest& t) { t.ClickLogToFile(); }, gui::StandardIcon::Information},
        IconCase{"LogFileCannotBeCreated", [](MessageIconTest& t) { t.RunWithoutTheLogFile(); },
                 gui::StandardIcon::Stop}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

}  // namespace
