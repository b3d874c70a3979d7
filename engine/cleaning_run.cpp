#include "cleaning_engine.h"

#include "../framework/archive.h"
#include "../framework/file.h"

const char kLogFileName[] = "Cleaning Log.txt";

namespace {
// Ends the wait cursor exactly once, also when the log file's exception
// leaves the run.
class WaitCursor {
public:
    explicit WaitCursor(CleaningHost& host) : m_host(host) { m_host.BeginWaitCursor(); }
    ~WaitCursor() { m_host.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CleaningHost& m_host;
};
}  // namespace

CleaningEngine::CleaningEngine(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files)
    : m_options(options), m_log(log), m_host(host), m_files(files)
{
}

bool CleaningEngine::OnStartCleaning()
{
    m_log.Clear();
    WaitCursor wait(m_host);
    m_host.ReadOptions();
    // Only a box with no characters at all is empty: a directory of blanks
    // goes on to the walker, which reports it if it cannot be listed.
    if (m_options.m_strDirectory == "") {
        m_host.ShowMessage("Please enter or choose a directory.", kMessageOk);
        return false;
    }
    CleanFolder(m_options.m_strDirectory);
    if (m_options.m_bLogToFile) WriteLogFile();
    return true;
}

// The line is taken by value, as the dialog's own code takes it.
void CleaningEngine::AddLogLine(CString line)  // NOLINT(performance-unnecessary-value-param)
{
    // A stopped run logs nothing more: its next deletion will not be made.
    if (Stopping()) return;
    m_log.Append(line);
}

void CleaningEngine::WriteLogFile()
{
    const UINT regularOnly = m_modes.regularLogFile ? CFile::modeRegularOnly : 0u;
    const CString name = m_modes.logFileName.IsEmpty() ? CString(kLogFileName) : m_modes.logFileName;
    CFile file(name, CFile::modeCreate | CFile::modeWrite | regularOnly);
    CArchive archive(&file, CArchive::store, 4096);
    for (int i = 0; i < m_log.Count(); ++i) {
        CString line = m_log.Line(i) + "\r\n";
        archive.WriteString(line);
    }
    // The archive's buffer reaches the file only here; on a full disk this
    // is where the failure shows, so neither close may be skipped.
    archive.Close();
    file.Close();
}
