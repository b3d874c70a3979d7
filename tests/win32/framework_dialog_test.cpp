// The framework layer on real windows under Wine: message-map dispatch,
// the data exchange and its lock-out of notifications, the exception edge
// of the dialog procedure and its error box, message boxes, the wait
// cursor. The probe dialogs are built from the program's own main-dialog
// template.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "afxwin.h"
#include "dialog_test_support.h"
#include "resource.h"
#include "temp_tree.h"

namespace {

// Its map takes ID_HELP alone, which the probe dialogs leave untaken, so a help command sent to a
// dialog shows whether dispatch goes on to the application.
class ProbeApp : public CWinApp {
public:
    // Not reset between tests, since one global object serves the whole program; a test compares
    // with the value it read beforehand.
    int helpCommands = 0;
    void OnProbeHelp() { ++helpCommands; }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeApp, CWinApp)
    ON_COMMAND(ID_HELP, OnProbeHelp)
END_MESSAGE_MAP()

ProbeApp theProbeApp;

// Binds a few controls of the template and records each handler it runs.
class ProbeDlg : public CDialog {
public:
    ProbeDlg() : CDialog(IDD_TARNWICK_DIALOG) {}

    // Names in the order the handlers ran, so a test checks both which entry was chosen and how
    // often.
    std::vector<std::string> calls;
    CListBox m_list;
    // Starts checked, so that reading a cleared box shows as a change to 0 and a dialog that read
    // nothing still holds 1.
    BOOL m_bCheck = 1;
    CString m_strText;
    std::string fileToCreate;  // what the browse button's handler tries to create

protected:
    // One routine for both directions: UpdateData(FALSE) carries the fields to the controls,
    // UpdateData(TRUE) the controls to the fields.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_LOG_LIST, m_list);
        DDX_Check(pDX, IDC_CLEAN_DEBUG, m_bCheck);
        DDX_Text(pDX, IDC_DIRECTORY, m_strText);
    }

    void OnFirst() { calls.push_back("first"); }
    void OnSecond() { calls.push_back("second"); }
    void OnChange() { calls.push_back("change"); }
    void OnCreateFile()
    {
        calls.push_back("create");
        CFile file(fileToCreate.c_str(), CFile::modeCreate | CFile::modeWrite);
        // Reached only when the file was opened; a "create" without a "created" shows that the
        // constructor threw and the exception left this handler.
        calls.push_back("created");
    }
    void OnThrowOther()
    {
        calls.push_back("throw");
        // Not a CFileException, so it takes the dialog procedure's path for other exceptions.
        throw std::runtime_error("probe failure");
    }

    DECLARE_MESSAGE_MAP()
};

// IDC_START_CLEANING is listed twice on purpose: the order of OnFirst and OnSecond here is what
// the first test checks.
BEGIN_MESSAGE_MAP(ProbeDlg, CDialog)
    ON_BN_CLICKED(IDC_START_CLEANING, OnFirst)
    ON_BN_CLICKED(IDC_START_CLEANING, OnSecond)
    ON_EN_CHANGE(IDC_DIRECTORY, OnChange)
    ON_BN_CLICKED(IDC_BROWSE, OnCreateFile)
    ON_BN_CLICKED(IDC_LOG_TO_FILE, OnThrowOther)
END_MESSAGE_MAP()

// A derived map comes before its base's: IDOK here never reaches
// CDialog::OnOK.
class InterceptingDlg : public ProbeDlg {
protected:
    void OnOkIntercepted() { calls.push_back("ok intercepted"); }
    DECLARE_MESSAGE_MAP()
};

// Naming ProbeDlg as the base links the maps, so whatever is not IDOK goes on to ProbeDlg's
// entries and then to CDialog's.
BEGIN_MESSAGE_MAP(InterceptingDlg, ProbeDlg)
    ON_COMMAND(IDOK, OnOkIntercepted)
END_MESSAGE_MAP()

// The main window for the duration of a test, so that boxes have an owner.
class AsMainWindow {
public:
    // Keeps only the address, so the window object must outlive this one; the tests declare it
    // after the dialog, and it is destroyed first. The end sets the pointer to null and does not
    // bring back an earlier main window, so these do not nest.
    explicit AsMainWindow(CWnd& wnd) { AfxGetApp()->m_pMainWnd = &wnd; }
    ~AsMainWindow() { AfxGetApp()->m_pMainWnd = nullptr; }
};

// The system's own text for an error code, without the line break and spaces that FormatMessageA
// puts at its end, so it can be looked for inside a longer message. Empty when the system has no
// text for the code.
std::string SystemDescription(long error)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a new buffer's address in `text`, hence the cast of
    // a pointer to a pointer. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are
    // passed for them.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // Copied before LocalFree gives the buffer back; on failure the pointer is still null and the
    // length 0.
    std::string description(text != nullptr ? text : "", length);
    if (text != nullptr) LocalFree(text);
    while (!description.empty() &&
           (description.back() == '\n' || description.back() == '\r' || description.back() == ' '))
        description.pop_back();
    return description;
}

// The program's file name without folder and extension: "C:\bin\probe.exe" becomes "probe.exe",
// then "probe". Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, which keeps
// the whole name.
std::string ExecutableBaseName()
{
    char path[MAX_PATH];
    std::string name(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    name = name.substr(name.find_last_of('\\') + 1);
    return name.substr(0, name.rfind('.'));
}

}  // namespace

TEST(MessageMapTest, EntriesRunInTheOrderWrittenAndOnlyTheFirstMatchRuns)
{
    ProbeDlg dlg;
    RunModal(dlg, [&](HWND hwnd) {
        SendNotification(hwnd, IDC_START_CLEANING, BN_CLICKED);
        SendNotification(hwnd, IDC_START_CLEANING, BN_CLICKED);
        // Same control, other notification: no entry takes it.
        SendNotification(hwnd, IDC_START_CLEANING, BN_SETFOCUS);
        // Same notification code from another control: no entry either.
        SendNotification(hwnd, IDC_CLEAN_DEBUG, BN_CLICKED);
    });
    // Two clicks, two calls of the first entry; a "second" in the list would mean that dispatch
    // went on after a match.
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"first", "first"}));
}

TEST(MessageMapTest, DerivedMapComesBeforeTheBaseMapsAndTheBaseMapsStillServe)
{
    InterceptingDlg dlg;
    INT_PTR result = RunModal(dlg, [&](HWND hwnd) {
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindow(hwnd)) << "CDialog::OnOK ran although the derived map takes IDOK";
        SendNotification(hwnd, IDC_START_CLEANING, BN_CLICKED);               // from ProbeDlg's map
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // from CDialog's map
    });
    // IDCANCEL has no entry in either probe map, so this result comes from CDialog's own handler.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"ok intercepted", "first"}));
}

TEST(MessageMapTest, CommandsNoWindowTakesGoToTheApplicationsMap)
{
    ProbeDlg dlg;
    int before = theProbeApp.helpCommands;
    RunModal(dlg, [&](HWND hwnd) { SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0); });
    EXPECT_EQ(theProbeApp.helpCommands, before + 1);
    // The dialog's handlers stayed out of it; the command was counted by the application alone.
    EXPECT_TRUE(dlg.calls.empty());
}

TEST(DialogTest, OkReadsTheControlsAndEndsTheDialogCancelDoesNotRead)
{
    ProbeDlg ok;
    INT_PTR okResult = RunModal(ok, [&](HWND hwnd) {
        SetDlgItemTextA(hwnd, IDC_DIRECTORY, "typed");
        CheckDlgButton(hwnd, IDC_CLEAN_DEBUG, BST_UNCHECKED);
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(okResult, IDOK);
    EXPECT_STREQ(ok.m_strText, "typed");
    EXPECT_EQ(ok.m_bCheck, 0);
    // The window is gone after the modal run, and the object no longer holds its handle.
    EXPECT_EQ(ok.GetSafeHwnd(), nullptr);

    ProbeDlg cancel;
    INT_PTR cancelResult = RunModal(cancel, [&](HWND hwnd) {
        CheckDlgButton(hwnd, IDC_CLEAN_DEBUG, BST_UNCHECKED);
        // The close box: the dialog manager posts IDCANCEL for it.
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        // The posted command is handled only when messages are pumped. Ending a modal dialog hides
        // its window at once but destroys it later, so the wait is for the window to become
        // invisible.
        EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindowVisible(hwnd); }));
    });
    EXPECT_EQ(cancelResult, IDCANCEL);
    // The box was cleared on screen, but the field keeps its initial 1, because cancelling copies
    // nothing back.
    EXPECT_EQ(cancel.m_bCheck, 1);
}

TEST(DialogTest, DialogWithoutOwnerOpensCentredInTheWorkArea)
{
    ProbeDlg dlg;
    RECT window{};
    // Measured while the dialog is open, since the handle is no longer valid after the run.
    RunModal(dlg, [&](HWND hwnd) { GetWindowRect(hwnd, &window); });
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Compares midpoints. Halving in whole pixels can round either centre, so one pixel of
    // difference is allowed: edges at 100 and 301 give 200, not 200.5.
    EXPECT_NEAR((window.left + window.right) / 2, (area.left + area.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (area.top + area.bottom) / 2, 1);
}

TEST(DataExchangeTest, WritingTheFieldsRunsNoNotificationHandlerTypingDoes)
{
    ProbeDlg dlg;
    RunModal(dlg, [&](HWND hwnd) {
        // OnInitDialog's load set the (empty) text without a handler call.
        EXPECT_TRUE(dlg.calls.empty());
        dlg.m_strText = "D:\\Somewhere";
        dlg.UpdateData(FALSE);
        EXPECT_EQ(WindowText(GetDlgItem(hwnd, IDC_DIRECTORY)), "D:\\Somewhere");
        EXPECT_TRUE(dlg.calls.empty()) << "EN_CHANGE of the exchange's own write reached the handler";
        // The lock-out must end with the exchange, or the change made below would be swallowed
        // too.
        EXPECT_FALSE(dlg.IsExchangingData());

        // A change from outside an exchange (as typing makes) is delivered.
        SetDlgItemTextA(hwnd, IDC_DIRECTORY, "D:\\Typed");
        // Exactly one entry: the exchange's write added none before it.
        EXPECT_EQ(dlg.calls, (std::vector<std::string>{"change"}));
    });
}

TEST(DataExchangeTest, ControlsAndFieldsRoundTrip)
{
    ProbeDlg dlg;
    RunModal(dlg, [&](HWND hwnd) {
        EXPECT_EQ(dlg.m_list.GetSafeHwnd(), GetDlgItem(hwnd, IDC_LOG_LIST));
        EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_CLEAN_DEBUG), BST_CHECKED);

        // Any field value but 0 shows as checked, and reading gives a plain 0 or 1: a field of 7
        // checks the box and comes back as 1.
        struct Case {
            BOOL field;
            UINT shown;
            BOOL readBack;
        } cases[] = {{0, BST_UNCHECKED, 0}, {1, BST_CHECKED, 1}, {7, BST_CHECKED, 1}, {-1, BST_CHECKED, 1}};
        for (const Case& c : cases) {
            dlg.m_bCheck = c.field;
            dlg.UpdateData(FALSE);
            EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_CLEAN_DEBUG), c.shown) << "field " << c.field;
            dlg.UpdateData(TRUE);
            EXPECT_EQ(dlg.m_bCheck, c.readBack) << "field " << c.field;
        }

        // No length limit in either direction, and bytes above 0x7F unchanged.
        std::string longText(70000, 'x');
        // 70002 bytes in all, the last two outside ASCII.
        longText += "\xE9\xFC";
        // A limit of 0 stands for the control's maximum, not for no text.
        SendDlgItemMessageA(hwnd, IDC_DIRECTORY, EM_SETLIMITTEXT, 0, 0);
        dlg.m_strText = longText.c_str();
        dlg.UpdateData(FALSE);
        // Emptied first, so that the comparison below can only pass on text read from the control.
        dlg.m_strText = "";
        dlg.UpdateData(TRUE);
        EXPECT_EQ(dlg.m_strText.str(), longText);
    });
}

TEST(ExceptionEdgeTest, FileErrorLeavingAHandlerIsReportedAndTheDialogStaysOpen)
{
    TempTree tree;
    tree.folder("occupied");
    ProbeDlg dlg;
    dlg.fileToCreate = tree.path("occupied");
    AsMainWindow main(dlg);
    BoxWatcher boxes(dlg);
    bool openAfterwards = false;
    HWND dialogWindow = nullptr;
    RunModal(dlg, [&](HWND hwnd) {
        dialogWindow = hwnd;
        SendNotification(hwnd, IDC_BROWSE, BN_CLICKED);
        openAfterwards = IsWindow(hwnd) && IsWindowEnabled(hwnd);
        SendNotification(hwnd, IDC_START_CLEANING, BN_CLICKED);
    });
    EXPECT_TRUE(openAfterwards);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"create", "first"}));
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Describe();
    const SeenBox& box = boxes.boxes[0];
    EXPECT_EQ(box.caption, AfxGetAppName());
    EXPECT_EQ(box.icon, "error");
    EXPECT_EQ(box.owner, dialogWindow);

    // The same failure, caught here, gives the same text.
    try {
        CFile file(dlg.fileToCreate.c_str(), CFile::modeCreate | CFile::modeWrite);
        FAIL() << "a folder was opened as a file";
    } catch (const CFileException& error) {
        EXPECT_EQ(box.text, AfxFileErrorText(error).str());
        EXPECT_NE(box.text.find(dlg.fileToCreate), std::string::npos) << box.text;
        std::string description = SystemDescription(error.m_lOsError);
        EXPECT_FALSE(description.empty());
        EXPECT_NE(box.text.find(description), std::string::npos) << box.text;
    }
}

TEST(ExceptionEdgeTest, AnyOtherExceptionIsReportedToo)
{
    ProbeDlg dlg;
    AsMainWindow main(dlg);
    BoxWatcher boxes(dlg);
    RunModal(dlg, [&](HWND hwnd) {
        SendNotification(hwnd, IDC_LOG_TO_FILE, BN_CLICKED);
        // The exception was caught at the dialog procedure and did not end the dialog.
        EXPECT_TRUE(IsWindow(hwnd));
    });
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Describe();
    EXPECT_EQ(boxes.boxes[0].icon, "error");
    EXPECT_NE(boxes.boxes[0].text.find("probe failure"), std::string::npos);
}

TEST(FileErrorTextTest, NamesTheFileAndGivesTheSystemsDescription)
{
    // A write that the system refuses: the disk-full device.
    CFile file("Z:\\dev\\full", CFile::modeCreate | CFile::modeWrite);
    // The line is 8 bytes against a buffer size of 4096, so the refusal is expected when the
    // buffer is flushed at a close, not at WriteString.
    CArchive archive(&file, CArchive::store, 4096);
    archive.WriteString("a line\r\n");
    try {
        // Both closes stand inside the try, so the error is caught whichever of them reports it.
        archive.Close();
        file.Close();
        FAIL() << "writing to /dev/full succeeded";
    } catch (const CFileException& error) {
        EXPECT_NE(error.m_lOsError, 0);
        // Compares the whole message: the file's name in quotes, an empty line, then the system's
        // description.
        EXPECT_EQ(AfxFileErrorText(error).str(),
                  "Cannot write the file \"Z:\\dev\\full\".\n\n" + SystemDescription(error.m_lOsError));
    }
}

TEST(MessageBoxTest, CaptionIsTheApplicationNameAndOkAloneGetsTheExclamationMark)
{
    EXPECT_EQ(std::string(AfxGetAppName()), ExecutableBaseName());

    ProbeDlg dlg;
    AsMainWindow main(dlg);
    BoxWatcher boxes(dlg);
    HWND dialogWindow = nullptr;
    RunModal(dlg, [&](HWND hwnd) {
        dialogWindow = hwnd;
        // Given no type, so the exclamation mark must come from the framework; the two calls after
        // it name their icons and must keep them.
        AfxMessageBox("Please enter or choose a directory.");
        AfxMessageBox("stop", MB_ICONERROR);
        // A null caption is replaced by the application's name, as the loop below checks.
        dlg.MessageBox("notice", nullptr, MB_ICONINFORMATION);
    });
    ASSERT_EQ(boxes.boxes.size(), 3u) << boxes.Describe();
    struct Expected {
        const char* text;
        const char* icon;
    } expected[] = {{"Please enter or choose a directory.", "exclamation"},
                    {"stop", "error"},
                    {"notice", "information"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.boxes[i].text, expected[i].text);
        EXPECT_EQ(boxes.boxes[i].icon, expected[i].icon) << expected[i].text;
        EXPECT_EQ(boxes.boxes[i].caption, AfxGetAppName());
        EXPECT_EQ(boxes.boxes[i].owner, dialogWindow) << "owned by the main window";
    }
}

TEST(WaitCursorTest, NestedBeginsNeedAsManyEndsAndThenTheCursorIsBack)
{
    // System cursors are shared, so loading one again gives the same handle and GetCursor can be
    // compared with it.
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    // A known cursor to start from, which the last EndWaitCursor has to bring back.
    SetCursor(arrow);
    CWinApp* app = AfxGetApp();
    app->BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    app->BeginWaitCursor();
    app->EndWaitCursor();
    // Two begins and one end leave one wait open, so the wait cursor stays.
    EXPECT_EQ(GetCursor(), wait);
    app->EndWaitCursor();
    EXPECT_EQ(GetCursor(), arrow);
}

TEST(ListBoxTest, RowsOfAnyLengthComeBackWhole)
{
    ProbeDlg dlg;
    RunModal(dlg, [&](HWND) {
        std::string longRow(20000, 'r');
        // The 'n' is no hex digit, so the escape ends after E9 and the row gains three bytes, one
        // of them above 0x7F.
        longRow += "\xE9nd";
        dlg.m_list.AddString("short");
        dlg.m_list.AddString(longRow.c_str());
        dlg.m_list.AddString("");
        ASSERT_EQ(dlg.m_list.GetCount(), 3);
        CString text;
        dlg.m_list.GetText(1, text);
        EXPECT_EQ(text.str(), longRow);
        // An empty row has to replace the long text still held in `text`.
        dlg.m_list.GetText(2, text);
        EXPECT_EQ(text.str(), "");
        dlg.m_list.GetText(3, text);
        EXPECT_EQ(text.str(), "") << "a row past the end";
        dlg.m_list.ResetContent();
        EXPECT_EQ(dlg.m_list.GetCount(), 0);
    });
}

TEST(MenuTest, OneWrapperPerHandle)
{
    HMENU menu = CreatePopupMenu();
    CMenu* first = CMenu::FromHandle(menu);
    ASSERT_NE(first, nullptr);
    // Asking again for the same handle gives the same object, not a second wrapper.
    EXPECT_EQ(first, CMenu::FromHandle(menu));
    EXPECT_EQ(first->GetSafeHmenu(), menu);
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
    EXPECT_TRUE(first->AppendMenu(MF_STRING, 7, "seven"));
    // Read through Win32 from the handle itself, to show that the wrapper changed the real menu.
    EXPECT_EQ(GetMenuItemID(menu, 0), 7u);
    DestroyMenu(menu);
}
