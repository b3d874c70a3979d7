// The About box: the application icon, the product name and version, the
// copyright line. Opened from the main dialog's system menu.
#pragma once

#include "afxwin.h"

class CAboutDlg : public CDialog {
public:
    // Template IDD_ABOUTBOX, no parent: the main dialog becomes its owner.
    CAboutDlg();

protected:
    // Nothing is exchanged.
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
