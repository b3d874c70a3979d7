// The program's messages to the user: their texts and captions exactly as
// shown, their single OK button, and what the dialog looks like afterwards.

#include "tarnwick_fixture.h"
#include "wait_until.h"

#include "resource.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;
const Lines kOkOnly{"OK"};

std::string MissingDirectoryText(const std::string& path)
{
    return "Error! Probably the directory\n\n" + path + "\n\n does not exist.";
}

using MessagesTest = TarnwickTest;

TEST_F(MessagesTest, EmptyDirectoryIsRefusedAfterTheLogIsCleared)
{
    tree.file("main.obj");
    ASSERT_NO_FATAL_FAILURE(TypeTreeFolder());
    ASSERT_TRUE(dialog->StartCleaning());
    ASSERT_EQ(dialog->Log(), (Lines{Deleting(tree, "main.obj")}));

    tree.file("main.obj");
    ASSERT_TRUE(dialog->TypeDirectory(""));
    ASSERT_TRUE(dialog->StartCleaning());
    const gui::MessageBoxView box = DismissMessageBox();
    EXPECT_EQ(box.text, "Please enter or choose a directory.");
    EXPECT_EQ(box.caption, "Tarnwick");
    EXPECT_EQ(box.buttons, kOkOnly);
    EXPECT_TRUE(box.hasIcon);
    EXPECT_TRUE(dialog->Log().empty());
    EXPECT_TRUE(OnlyTheMainDialogIsOpen()) << "more than one message";
    EXPECT_TRUE(tree.exists("main.obj"));
}

// Only a box without any character is empty: blanks go to the walker,
// which finds no such folder.
TEST_F(MessagesTest, BlankDirectoryIsNotEmpty)
{
    work.file("main.obj");
    ASSERT_TRUE(dialog->TypeDirectory("   "));
    ASSERT_TRUE(dialog->StartCleaning());
    const gui::MessageBoxView box = DismissMessageBox();
    EXPECT_EQ(box.text, MissingDirectoryText("   "));
    EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    EXPECT_TRUE(dialog->Log().empty());
    EXPECT_TRUE(work.exists("main.obj"));
}

// A directory that cannot be listed, as typed: missing, missing with a
// trailing separator, or naming a file. The message shows the text exactly
// as typed, never the search pattern.
class MissingDirectoryTest : public TarnwickTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingDirectoryTest, IsReportedOnceAndNothingIsLogged)
{
    tree.file("main.obj");
    const std::string typed = tree.path(GetParam());
    ASSERT_TRUE(dialog->TypeDirectory(typed));
    ASSERT_TRUE(dialog->StartCleaning());
    const gui::MessageBoxView box = DismissMessageBox();
    EXPECT_EQ(box.text, MissingDirectoryText(typed));
    EXPECT_EQ(box.caption, "Tarnwick");
    EXPECT_EQ(box.buttons, kOkOnly);
    EXPECT_TRUE(box.hasIcon);
    EXPECT_TRUE(OnlyTheMainDialogIsOpen()) << "more than one message";
    EXPECT_TRUE(dialog->Log().empty());
    EXPECT_TRUE(tree.exists("main.obj"));
}

INSTANTIATE_TEST_SUITE_P(Typed, MissingDirectoryTest, ::testing::Values("missing", "missing\\", "main.obj"));

const char kNotice[] =
    "After cleaning, please check the file\n\n\tCleaning Log.txt\n\nin the folder where Tarnwick.exe resides.";

// Clicking "&Log to a file" with the mouse, the space bar or its mnemonic.
struct ClickWay {
    const char* name;
    std::function<void(gui::MainDialog&)> click;
};

class LogToFileNoticeTest : public TarnwickTest, public ::testing::WithParamInterface<ClickWay> {};

TEST_P(LogToFileNoticeTest, IsShownWhenTheBoxIsTickedAndWhenItIsCleared)
{
    for (const bool ticked : {true, false}) {
        GetParam().click(*dialog);
        const gui::MessageBoxView box = DismissMessageBox();
        EXPECT_EQ(box.text, kNotice);
        EXPECT_EQ(box.caption, "Tarnwick");
        EXPECT_EQ(box.buttons, kOkOnly);
        EXPECT_TRUE(box.hasIcon);
        EXPECT_EQ(dialog->IsChecked(IDC_LOG_TO_FILE), ticked) << "the box lost the state the click gave it";
        EXPECT_TRUE(OnlyTheMainDialogIsOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LogToFileNoticeTest,
                         ::testing::Values(ClickWay{"Mouse", [](gui::MainDialog& d) { d.Click(IDC_LOG_TO_FILE); }},
                                           ClickWay{"SpaceBar",
                                                    [](gui::MainDialog& d) {
                                                        ASSERT_TRUE(d.FocusOn(IDC_LOG_TO_FILE));
                                                        d.PressKey(VK_SPACE);
                                                    }},
                                           ClickWay{"AltL", [](gui::MainDialog& d) { d.PressKey('L', true); }}),
                         [](const ::testing::TestParamInfo<ClickWay>& info) { return std::string(info.param.name); });

}  // namespace
