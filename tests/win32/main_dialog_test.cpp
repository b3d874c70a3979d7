// The real main dialog in the test's own process under Wine: what only
// the process itself can see (the fields behind the controls, the system
// menu, the icons, the lock-out of its own handler), a run whose log file
// cannot be written, and a log of 300,000 rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "list_box_log.h"
#include "resource.h"
#include "tarnwick_dlg.h"
#include "wine_engine_run.h"
#include "temp_tree.h"

namespace {

// Each dialog test creates a CTarnwickDlg on the stack and gives RunModal a callback that works on
// the live window, comparing the object's members with what Win32 reports for the same controls.
// Whatever must be checked after the dialog has closed is copied into locals that the callback
// captures by reference. The two tests that expect boxes also set the application's main window
// and create a BoxWatcher before RunModal, then read its list afterwards. The icon offset test is
// arithmetic and opens no window.
CWinApp theTestApp;

// Holds the application's main window pointer for one scope. Declare it after the dialog, so that
// the pointer is cleared before the dialog is destroyed. The destructor sets null and does not
// restore an earlier value, so two of these must not be nested.
class AsMainWindow {
public:
    explicit AsMainWindow(CWnd& wnd) { AfxGetApp()->m_pMainWnd = &wnd; }
    ~AsMainWindow() { AfxGetApp()->m_pMainWnd = nullptr; }
};

struct Switch {
    int id;
    // Used as dlg.*field, which compiles because the dialog class derives from CleaningOptions.
    BOOL CleaningOptions::*field;
    // Compared with both the field and the button state, since BST_UNCHECKED is 0 and BST_CHECKED
    // is 1.
    BOOL initial;
};

const Switch kSwitches[] = {
    {IDC_CLEAN_DEBUG, &CleaningOptions::m_bCleanDebug, 1},
    {IDC_KEEP_EMPTY, &CleaningOptions::m_bKeepEmptyFolders, 0},
    {IDC_CLEAN_RELEASE, &CleaningOptions::m_bCleanRelease, 1},
    {IDC_INTERMEDIATE_FILES, &CleaningOptions::m_bIntermediateFiles, 1},
    {IDC_DEBUGGING_FILES, &CleaningOptions::m_bDebuggingFiles, 1},
    {IDC_COMPILING_FILES, &CleaningOptions::m_bCompilingFiles, 1},
    {IDC_LINKING_FILES, &CleaningOptions::m_bLinkingFiles, 1},
    {IDC_OUTPUT_FILES, &CleaningOptions::m_bOutputFiles, 1},
    {IDC_OTHER_FILES, &CleaningOptions::m_bOtherFiles, 1},
    {IDC_LOG_TO_FILE, &CleaningOptions::m_bLogToFile, 0},
};

// The zeroed buffer makes an item without text give an empty string; a text longer than 255
// characters is cut.
std::string MenuItemText(HMENU menu, int position)
{
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

std::string SystemDescription(DWORD error)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores the address of its own buffer through the argument,
    // hence the cast of &text. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed for them.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // On failure text is still null and length is 0, which gives an empty description. The copy
    // must be made before LocalFree.
    std::string description(text != nullptr ? text : "", length);
    if (text != nullptr) LocalFree(text);
    // System messages end in a line break, which would spoil a comparison with the text of a box.
    while (!description.empty() &&
           (description.back() == '\n' || description.back() == '\r' || description.back() == ' '))
        description.pop_back();
    return description;
}

}  // namespace

TEST(MainDialogTest, OpensWithTheDefaultsTheIconsAndTheAboutEntry)
{
    CTarnwickDlg dlg;
    // With a null icon the comparisons below would also pass for a window that has no icon set.
    ASSERT_NE(dlg.m_hIcon, nullptr);
    RunModal(dlg, [&](HWND hwnd) {
        for (const Switch& s : kSwitches) {
            EXPECT_EQ(dlg.*s.field, s.initial) << "field of control " << s.id;
            EXPECT_EQ(IsDlgButtonChecked(hwnd, s.id), static_cast<UINT>(s.initial)) << "control " << s.id;
        }
        EXPECT_STREQ(dlg.m_strDirectory, "D:\\Cpp");
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_DIRECTORY)), "D:\\Cpp");
        EXPECT_EQ(dlg.m_listLog.GetSafeHwnd(), GetDlgItem(hwnd, IDC_LOG_LIST));
        EXPECT_EQ(dlg.m_btnBrowse.GetSafeHwnd(), GetDlgItem(hwnd, IDC_BROWSE));
        EXPECT_EQ(dlg.m_listLog.GetCount(), 0);
        EXPECT_EQ(GetFocus(), GetDlgItem(hwnd, IDC_BROWSE));

        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0)), dlg.m_hIcon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0)), dlg.m_hIcon);
        EXPECT_EQ(reinterpret_cast<HCURSOR>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0)), dlg.m_hIcon);
        EXPECT_NE(SendDlgItemMessageA(hwnd, IDC_BROWSE, BM_GETIMAGE, IMAGE_ICON, 0), 0);

        // FALSE returns the window's own copy of the menu; TRUE would reset it and drop the added
        // entries.
        HMENU menu = GetSystemMenu(hwnd, FALSE);
        int count = GetMenuItemCount(menu);
        // One standard item, the separator and the About entry; this also keeps count - 2 a valid
        // position.
        ASSERT_GE(count, 3);
        EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
        EXPECT_EQ(MenuItemText(menu, count - 1), "&About Tarnwick...");
        EXPECT_NE(GetMenuItemID(menu, 0), static_cast<UINT>(IDM_ABOUTBOX)) << "the standard items come first";
    });
}

TEST(MainDialogTest, WritingTheDirectoryDoesNotRunOnChangeDirectoryTypingReadsEveryControl)
{
    CTarnwickDlg dlg;
    RunModal(dlg, [&](HWND hwnd) {
        // A field that differs from its control: a read of the controls
        // in the middle of the write would overwrite it.
        dlg.m_bLogToFile = 1;
        dlg.m_strDirectory = "E:\\Projects";
        // Writing the edit box's text sends EN_CHANGE to the dialog within this call, so the
        // change handler is reached while the exchange is still under way.
        dlg.UpdateData(FALSE);
        EXPECT_EQ(dlg.m_bLogToFile, 1) << "OnChangeDirectory ran during UpdateData(FALSE)";
        EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_LOG_TO_FILE), static_cast<UINT>(BST_CHECKED));

        // Every check box changed without a read, then one edit of the
        // directory box: every field follows its control.
        for (const Switch& s : kSwitches)
            CheckDlgButton(hwnd, s.id, IsDlgButtonChecked(hwnd, s.id) ? BST_UNCHECKED : BST_CHECKED);
        // "E:\Projects" has 11 characters, so 11, 11 puts the caret at its end and the "2" is
        // appended. EM_REPLACESEL sends EN_CHANGE as typing does, whereas CheckDlgButton above
        // sends no click, so only this edit can bring the fields up to date.
        SendDlgItemMessageA(hwnd, IDC_DIRECTORY, EM_SETSEL, 11, 11);
        SendDlgItemMessageA(hwnd, IDC_DIRECTORY, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("2"));
        EXPECT_STREQ(dlg.m_strDirectory, "E:\\Projects2");
        for (const Switch& s : kSwitches)
            EXPECT_EQ(dlg.*s.field, static_cast<BOOL>(IsDlgButtonChecked(hwnd, s.id))) << "control " << s.id;
    });
}

TEST(MainDialogTest, AboutCommandsOpenAFreshAboutBoxOtherCommandsKeepTheirEffect)
{
    CTarnwickDlg dlg;
    AsMainWindow main(dlg);
    HWND dialogWindow = nullptr;
    std::vector<std::string> versionLines;
    BoxWatcher boxes(dlg, [&](HWND box) {
        // One entry for each box, left empty when no child shows the version, so the final
        // comparison also tells which box lacked it.
        versionLines.push_back("");
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            if (WindowText(child) == "Tarnwick Version 1.3") versionLines.back() = WindowText(child);
    });
    bool minimised = false;
    RunModal(dlg, [&](HWND hwnd) {
        dialogWindow = hwnd;
        // Windows uses the low four bits of a system command id itself. Under the mask 0xFFF0 all
        // three ids become 0x0010 (0x001F & 0xFFF0 = 0x0010), but 0x0020 does not.
        for (UINT id : {0x0010u, 0x001Fu, 0x0013u}) SendMessageA(hwnd, WM_SYSCOMMAND, id, 0);
        // Not an About id: default processing, which ignores an unknown command.
        SendMessageA(hwnd, WM_SYSCOMMAND, 0x0020, 0);
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        // The window may become iconic only after further messages, so they are pumped for up to
        // 5000 ms.
        minimised = PumpMessagesUntil([&] { return IsIconic(hwnd) != FALSE; }, 5000);
        // Painting while minimised draws the icon.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    });
    ASSERT_EQ(boxes.boxes.size(), 3u) << boxes.Describe();
    for (const SeenBox& box : boxes.boxes) {
        EXPECT_EQ(box.caption, "About Tarnwick");
        EXPECT_EQ(box.owner, dialogWindow);
    }
    EXPECT_EQ(versionLines, std::vector<std::string>(3, "Tarnwick Version 1.3"));
    EXPECT_TRUE(minimised) << "SC_MINIMIZE lost its default effect";
}

TEST(MainDialogTest, MinimisedIconIsCentredWithTruncationTowardZero)
{
    // The offsets follow (client - icon + 1) / 2 in int division. For 20 and 32 that is -11 / 2 =
    // -5, where rounding down would give -6.
    struct Case {
        int client, icon, offset;
    } cases[] = {{36, 32, 2}, {37, 32, 3}, {20, 32, -5}, {32, 32, 0}, {0, 32, -15}, {160, 32, 64}};
    for (const Case& c : cases) EXPECT_EQ(CTarnwickDlg::MinimizedIconOffset(c.client, c.icon), c.offset) << c.client;
}

TEST(MainDialogTest, RunWhoseLogFileCannotBeWrittenIsReportedAndKeepsItsLog)
{
    TempTree tree;
    tree.file("a.obj");
    tree.file("Debug\\x.pdb");
    tree.file("keep.cpp");
    TempTree here;
    here.folder("Cleaning Log.txt");  // a folder: the file cannot be created
    // The log file's name is relative, so the current directory decides that it meets the folder
    // made above.
    InDirectory inHere(here.root());

    CTarnwickDlg dlg;
    AsMainWindow main(dlg);
    BoxWatcher boxes(dlg);
    std::vector<std::string> rows;
    bool openAfterwards = false;
    HCURSOR cursorAfterwards = nullptr;
    RunModal(dlg, [&](HWND hwnd) {
        SetDlgItemTextA(hwnd, IDC_DIRECTORY, tree.root().c_str());
        CheckDlgButton(hwnd, IDC_LOG_TO_FILE, BST_CHECKED);
        // BM_CLICK is sent, not posted, and returns after the click handler has. The lines below
        // therefore see the state that the finished run left.
        SendDlgItemMessageA(hwnd, IDC_START_CLEANING, BM_CLICK, 0, 0);
        openAfterwards = IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
        cursorAfterwards = GetCursor();
        // The rows are copied here while the list box still exists.
        for (int i = 0; i < dlg.m_listLog.GetCount(); ++i) {
            CString row;
            dlg.m_listLog.GetText(i, row);
            rows.push_back(row.str());
        }
    });
    EXPECT_TRUE(openAfterwards);
    EXPECT_NE(cursorAfterwards, LoadCursorA(nullptr, IDC_WAIT));
    // A folder's row comes after those of its contents, as it can be removed only once it is
    // empty.
    EXPECT_EQ(rows, (std::vector<std::string>{Deleting(tree.path("a.obj")), Deleting(tree.path("Debug\\x.pdb")),
                                              Removing(tree.path("Debug"))}));
    EXPECT_FALSE(tree.exists("a.obj"));
    EXPECT_FALSE(tree.exists("Debug"));
    EXPECT_TRUE(tree.exists("keep.cpp"));
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Describe();
    EXPECT_EQ(boxes.boxes[0].caption, AfxGetAppName());
    EXPECT_EQ(boxes.boxes[0].icon, "error");
    // Creating a file under a folder's name fails with access denied. The description is asked of
    // the system, so the test does not depend on its language.
    EXPECT_EQ(boxes.boxes[0].text,
              "Cannot write the file \"Cleaning Log.txt\".\n\n" + SystemDescription(ERROR_ACCESS_DENIED));
}

TEST(ListBoxLogTest, HoldsThreeHundredThousandLinesInOrder)
{
    CTarnwickDlg dlg;
    RunModal(dlg, [&](HWND) {
        const int lines = 300000;
        ListBoxLog log(dlg.m_listLog);
        log.Clear();
        char line[128];
        std::size_t expectedBytes = 0;
        // For i = 149999 the line names project1499 and unit149999. The numbers never outgrow
        // their padding, so each line has 54 characters and fits the buffer.
        for (int i = 0; i < lines; ++i) {
            expectedBytes += static_cast<std::size_t>(
                snprintf(line, sizeof line, "Deleting file Z:\\tree\\project%04d\\Debug\\unit%06d.obj", i / 100, i));
            log.Append(line);
        }
        ASSERT_EQ(log.Count(), lines);
        std::size_t bytes = 0;
        // The total reveals lost or shortened text anywhere in the log without comparing every
        // line; the samples below check the order at both ends and in the middle.
        for (int i = 0; i < lines; ++i) bytes += static_cast<std::size_t>(log.Line(i).GetLength());
        EXPECT_EQ(bytes, expectedBytes);
        for (int i : {0, 1, 149999, 299999}) {
            snprintf(line, sizeof line, "Deleting file Z:\\tree\\project%04d\\Debug\\unit%06d.obj", i / 100, i);
            EXPECT_STREQ(log.Line(i), line);
        }
        log.Clear();
        EXPECT_EQ(log.Count(), 0);
    });
}
