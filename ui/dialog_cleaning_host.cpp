/*
 * Forwards a cleaning run's requests to the application and the dialog, releasing held log rows
 * before a message box blocks the run.
 */
#include "dialog_cleaning_host.h"

#include "message_box.h"
#include "win_app.h"

void DialogCleaningHost::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
}

void DialogCleaningHost::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}

void DialogCleaningHost::ReadOptions() { m_dialog.UpdateData(TRUE); }

void DialogCleaningHost::ShowMessage(const CString& text, UINT kind)
{
    m_log.ShowRows();
    AfxMessageBox(text, kind);
}
