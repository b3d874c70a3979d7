// Every way of closing the main dialog ends the program, and none of them
// runs a cleaning: a tree with a file that a run would delete stays intact.

#include "tarnwick_fixture.h"
#include "wait_until.h"

#include "resource.h"

#include <functional>

namespace {

struct CloseWay {
    const char* name;
    std::function<void(gui::MainDialog&)> close;
};

// Focus on `id`, then a key press there.
std::function<void(gui::MainDialog&)> KeyOn(int id, WPARAM key)
{
    return [id, key](gui::MainDialog& dialog) {
        ASSERT_TRUE(dialog.FocusOn(id));
        dialog.PressKey(key);
    };
}

class ClosingTest : public TarnwickTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ClosingTest, EndsTheProgramWithoutARun)
{
    tree.file("main.obj");
    tree.file("Debug\\main.pdb");
    ASSERT_NO_FATAL_FAILURE(TypeTreeFolder());
    GetParam().close(*dialog);
    EXPECT_TRUE(process->WaitForExit(gui::kDefaultTimeoutMs)) << "the program is still running";
    EXPECT_TRUE(tree.exists("main.obj"));
    EXPECT_TRUE(tree.exists("Debug\\main.pdb"));
    EXPECT_FALSE(work.exists("Cleaning Log.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(CloseWay{"EscOnTheBrowseButton", KeyOn(IDC_BROWSE, VK_ESCAPE)},
                      CloseWay{"EscInTheDirectoryBox", KeyOn(IDC_DIRECTORY, VK_ESCAPE)},
                      CloseWay{"EnterInTheDirectoryBox", KeyOn(IDC_DIRECTORY, VK_RETURN)},
                      CloseWay{"EnterOnACheckBox", KeyOn(IDC_KEEP_EMPTY, VK_RETURN)},
                      CloseWay{"EnterInTheLogList", KeyOn(IDC_LOG_LIST, VK_RETURN)},
                      CloseWay{"AltF4", [](gui::MainDialog& d) { d.PressKey(VK_F4, true); }},
                      CloseWay{"CloseBox",
                               [](gui::MainDialog& d) { PostMessageA(d.window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
                      CloseWay{"CloseMessage", [](gui::MainDialog& d) { PostMessageA(d.window(), WM_CLOSE, 0, 0); }}),
    [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

}  // namespace
