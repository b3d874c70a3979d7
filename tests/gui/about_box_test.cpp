// The About box behind the system menu: opened by the commands 0x0010 to
// 0x001F, fresh each time, closed by the framework's defaults; every other
// system command keeps its own effect.

#include "tarnwick_fixture.h"
#include "version_info.h"
#include "wait_until.h"
#include "window_query.h"

#include "resource.h"

#include <cstdlib>
#include <functional>

namespace {

std::vector<std::string> StaticTexts(HWND box)
{
    std::vector<std::string> texts;
    for (HWND child : gui::Children(box))
        if (gui::ClassName(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            texts.push_back(gui::Text(child));
    return texts;
}

HWND IconControl(HWND box)
{
    for (HWND child : gui::Children(box))
        if (gui::ClassName(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return child;
    return nullptr;
}

bool IsCentredOver(HWND window, HWND owner)
{
    RECT inner, outer;
    GetWindowRect(window, &inner);
    GetWindowRect(owner, &outer);
    return std::abs((inner.left + inner.right) - (outer.left + outer.right)) <= 2 &&
           std::abs((inner.top + inner.bottom) - (outer.top + outer.bottom)) <= 2;
}

class AboutBoxTest : public TarnwickTest {
protected:
    // Sends a system command as the menu does; waits until it is handled
    // or has opened a modal window.
    void SystemCommand(WPARAM command)
    {
        SendNotifyMessageA(dialog->window(), WM_SYSCOMMAND, command, 0);
        gui::Settle(dialog->window());
    }

    HWND OpenAbout(WPARAM command = IDM_ABOUTBOX)
    {
        SystemCommand(command);
        HWND box = WaitForOtherDialog();
        EXPECT_NE(box, nullptr) << "no About box for command " << command;
        return box;
    }

    // The About box as it must look when it has just opened.
    void ExpectFreshAboutBox(HWND box)
    {
        EXPECT_EQ(gui::Text(box), "About Tarnwick");
        const std::string copyright = gui::QueryVersionString(gui::BuiltProgram(),
                                                              "\\StringFileInfo\\040904b0\\LegalCopyright");
        EXPECT_EQ(StaticTexts(box), (std::vector<std::string>{"Tarnwick Version 1.3", copyright}));
        HWND icon = IconControl(box);
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0) << "the icon control shows no icon";
        HWND ok = GetDlgItem(box, IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(gui::Text(ok), "OK");
        // The box can be found a moment before the dialog manager has given
        // it the focus and disabled its owner.
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(box) == ok; })) << "the focus is not on OK";
        EXPECT_EQ(GetWindow(box, GW_OWNER), dialog->window());
        EXPECT_TRUE(gui::WaitUntil([&] { return !IsWindowEnabled(dialog->window()); }))
            << "the main dialog takes input while the box is open";
        EXPECT_TRUE(IsCentredOver(box, dialog->window()));
    }

    // The main dialog after the box has closed: enabled and as it was.
    void ExpectMainDialogAsBefore()
    {
        EXPECT_TRUE(OnlyTheMainDialogIsOpen());
        EXPECT_TRUE(gui::WaitUntil([&] { return IsWindowEnabled(dialog->window()) != FALSE; }, 5000));
        EXPECT_FALSE(process->HasExited());
        EXPECT_EQ(dialog->Directory(), "D:\\Cpp");
        EXPECT_TRUE(dialog->Log().empty());
    }
};

class AboutCommandTest : public AboutBoxTest, public ::testing::WithParamInterface<WPARAM> {};

TEST_P(AboutCommandTest, OpensTheAboutBox)
{
    HWND box = OpenAbout(GetParam());
    ASSERT_NE(box, nullptr);
    ExpectFreshAboutBox(box);
    ASSERT_TRUE(gui::PressAndWaitGone(box, IDOK));
    ExpectMainDialogAsBefore();
}

// The low four bits of a system command are the system's own.
INSTANTIATE_TEST_SUITE_P(Commands, AboutCommandTest, ::testing::Values(0x0010, 0x0013, 0x001F));

struct CloseWay {
    const char* name;
    std::function<void(HWND box)> close;
};

void PostKey(HWND window, WPARAM key)
{
    const LPARAM down = 1 | (static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16);
    PostMessageA(window, WM_KEYDOWN, key, down);
    PostMessageA(window, WM_KEYUP, key, down | (1 << 30) | (static_cast<LPARAM>(1) << 31));
}

class AboutClosingTest : public AboutBoxTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(AboutClosingTest, EndsTheBoxAndChangesNothing)
{
    HWND box = OpenAbout();
    ASSERT_NE(box, nullptr);
    GetParam().close(box);
    ASSERT_TRUE(gui::WaitUntil([&] { return !IsWindow(box); })) << "the About box is still open";
    ExpectMainDialogAsBefore();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AboutClosingTest,
    ::testing::Values(CloseWay{"OkButton", [](HWND box) { SendNotifyMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }},
                      CloseWay{"Enter", [](HWND box) { PostKey(gui::FocusOf(box), VK_RETURN); }},
                      CloseWay{"Esc", [](HWND box) { PostKey(gui::FocusOf(box), VK_ESCAPE); }},
                      CloseWay{"CloseBox", [](HWND box) { PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, EachOpeningIsFresh)
{
    HWND first = OpenAbout();
    ASSERT_NE(first, nullptr);
    // Leave marks on the first box that a reused one would still carry.
    SendMessageA(first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("marked"));
    SetWindowPos(first, nullptr, 3, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(gui::PressAndWaitGone(first, IDOK));

    HWND second = OpenAbout();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ExpectFreshAboutBox(second);
    ASSERT_TRUE(gui::PressAndWaitGone(second, IDOK));
}

TEST_F(AboutBoxTest, OtherSystemCommandsKeepTheirOwnEffect)
{
    for (WPARAM outside : {0x000F, 0x0020}) {
        SystemCommand(outside);
        EXPECT_TRUE(OnlyTheMainDialogIsOpen()) << "command " << outside;
    }
    SystemCommand(SC_MINIMIZE);
    EXPECT_TRUE(gui::WaitUntil([&] { return IsIconic(dialog->window()) != 0; })) << "not minimised";
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    SystemCommand(SC_RESTORE);
    EXPECT_TRUE(gui::WaitUntil([&] { return !IsIconic(dialog->window()); })) << "not restored";
    SystemCommand(SC_CLOSE);
    EXPECT_TRUE(process->WaitForExit(gui::kDefaultTimeoutMs)) << "Close did not end the program";
}

// The system menu cannot be read from another process; the keyboard shows
// its last item: Up from the opened menu wraps to it, and Enter chooses it.
TEST_F(AboutBoxTest, SystemMenuEndsWithTheAboutItem)
{
    dialog->PressKey(VK_SPACE, true);
    ASSERT_TRUE(gui::WaitUntil([&] { return !gui::TopLevelWindows(process->id(), "#32768").empty(); }))
        << "the system menu did not open";
    PostKey(dialog->window(), VK_UP);
    PostKey(dialog->window(), VK_RETURN);
    HWND box = WaitForOtherDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui::Text(box), "About Tarnwick");
    ASSERT_TRUE(gui::PressAndWaitGone(box, IDOK));
}

}  // namespace
