// The main dialog: the cleaning options bound to its check boxes and its
// directory box, the cleaning log in its list box, the browse button, and
// the start of a cleaning run.
#pragma once

#include "afxwin.h"
#include "request/cleaning_options.h"

class CTarnwickDlg : public CDialog, public CleaningOptions {
public:
    explicit CTarnwickDlg(CWnd* pParent = nullptr);
    ~CTarnwickDlg() override;

    // Where the icon of a minimised window is drawn along one axis: centred,
    // with the division truncating toward zero (a client width of 20 and a
    // 32-pixel icon give -5).
    static int MinimizedIconOffset(int clientExtent, int iconExtent);

    CListBox m_listLog;
    CButton m_btnBrowse;
    // The option fields m_bCleanDebug ... m_bLogToFile come from CleaningOptions.
    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnStartCleaning();
    void OnBrowse();
    void OnLogToFile();
    void OnChangeDirectory();

    DECLARE_MESSAGE_MAP()
};
