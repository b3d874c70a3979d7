#include "tarnwick_dlg.h"

#include "about_dlg.h"
#include "run/cleaning_engine.h"
#include "dialog_cleaning_host.h"
#include "list_box_log.h"
#include "fs/platform_file_system.h"
#include "queued_input.h"
#include "resource.h"

CTarnwickDlg::CTarnwickDlg(CWnd* pParent)
    : CDialog(IDD_TARNWICK_DIALOG, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME))
{
}

// Both icons come from LoadIcon and are shared: neither is destroyed.
CTarnwickDlg::~CTarnwickDlg() = default;

void CTarnwickDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_LOG_LIST, m_listLog);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
    DDX_Check(pDX, IDC_CLEAN_DEBUG, m_bCleanDebug);
    DDX_Check(pDX, IDC_KEEP_EMPTY, m_bKeepEmptyFolders);
    DDX_Check(pDX, IDC_CLEAN_RELEASE, m_bCleanRelease);
    DDX_Text(pDX, IDC_DIRECTORY, m_strDirectory);
    DDX_Check(pDX, IDC_INTERMEDIATE_FILES, m_bIntermediateFiles);
    DDX_Check(pDX, IDC_DEBUGGING_FILES, m_bDebuggingFiles);
    DDX_Check(pDX, IDC_COMPILING_FILES, m_bCompilingFiles);
    DDX_Check(pDX, IDC_LINKING_FILES, m_bLinkingFiles);
    DDX_Check(pDX, IDC_OUTPUT_FILES, m_bOutputFiles);
    DDX_Check(pDX, IDC_OTHER_FILES, m_bOtherFiles);
    DDX_Check(pDX, IDC_LOG_TO_FILE, m_bLogToFile);
}

BEGIN_MESSAGE_MAP(CTarnwickDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_START_CLEANING, OnStartCleaning)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_LOG_TO_FILE, OnLogToFile)
    ON_EN_CHANGE(IDC_DIRECTORY, OnChangeDirectory)
END_MESSAGE_MAP()

BOOL CTarnwickDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About entry goes after the system menu's standard items.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        AfxLoadString(IDS_ABOUTBOX, strAboutMenu);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_btnBrowse.SetIcon(AfxGetApp()->LoadIcon(IDI_BROWSE));

    m_strDirectory = "D:\\Cpp";
    UpdateData(FALSE);
    // The dialog manager puts the focus on the first tab stop, the browse button.
    return TRUE;
}

void CTarnwickDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

int CTarnwickDlg::MinimizedIconOffset(int clientExtent, int iconExtent) { return (clientExtent - iconExtent + 1) / 2; }

void CTarnwickDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    int x = MinimizedIconOffset(rect.right - rect.left, cxIcon);
    int y = MinimizedIconOffset(rect.bottom - rect.top, cyIcon);
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CTarnwickDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CTarnwickDlg::OnStartCleaning()
{
    // The run holds the dialog's thread: a second click or key press made
    // meanwhile (a double click on the button) waits in the queue and would
    // start a second run at once, which clears the first run's lines and
    // truncates its log file. What arrived during the run is dropped when
    // it ends, also when the log file's error leaves it.
    QueuedInputDrop dropLateInput(GetSafeHwnd());
    // A file error while the log file is written leaves this handler; the
    // framework reports it and the dialog stays open.
    ListBoxLog log(m_listLog);
    DialogCleaningHost host(*this, log);
    std::unique_ptr<FileSystem> files = MakePlatformFileSystem(false, PathBytes::SystemCodePage);
    CleaningEngine engine(*this, log, host, *files);
    // Whoever can make "Cleaning Log.txt" in the current folder must not be
    // able to have the run overwrite another file through it, nor swallow
    // the log in a pipe: anything but a regular file of its own is refused,
    // and the refusal shows in the file error box.
    RunModes modes;
    modes.regularLogFile = true;
    engine.SetRunModes(modes, nullptr);
    engine.OnStartCleaning();
}

void CTarnwickDlg::OnLogToFile()
{
    // Only tells the user where the file goes; m_bLogToFile follows the
    // check box at the next read of the controls.
    CString notice;
    notice.Format("After cleaning, please check the file\n\n\t%s\n\nin the folder where %s.exe resides.", kLogFileName,
                  AfxGetAppName());
    MessageBox(notice, AfxGetAppName(), MB_ICONINFORMATION);
}

void CTarnwickDlg::OnChangeDirectory()
{
    // The user changed the directory box: every bound control is read,
    // not only the directory.
    UpdateData(TRUE);
}
