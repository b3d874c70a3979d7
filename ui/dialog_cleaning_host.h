// What a cleaning run needs from the main dialog: the application's wait
// cursor, the controls read into the options, and message boxes.
#pragma once

#include "list_box_log.h"
#include "run/cleaning_host.h"
#include "wnd.h"

class DialogCleaningHost : public CleaningHost {
public:
    DialogCleaningHost(CWnd& dialog, ListBoxLog& log) : m_dialog(dialog), m_log(log) {}

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // Reads every bound control into its field (UpdateData(TRUE)).
    void ReadOptions() override;
    // AfxMessageBox; the log's rows so far show behind it.
    void ShowMessage(const CString& text, UINT kind) override;

private:
    CWnd& m_dialog;
    ListBoxLog& m_log;
};
