#include "cleaning_engine.h"

#include <utility>

#include "../../framework/archive.h"
#include "../../framework/file.h"
#include "quoted_path.h"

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
    : m_options(options),
      m_log(log),
      m_host(host),
      m_files(files),
      m_rules(options, m_modes, files.Separator(), files.NamesIgnoreCase()),
      m_profile(m_modes),
      m_quoting(files.Separator())
{
    m_events.Add(&m_host, false);
}

void CleaningEngine::SetRunModes(const RunModes& modes, RunListener* listener)
{
    m_modes = modes;
    m_excludesMatched.assign(modes.excludes.size(), false);
    // The listener hears each event before the host shows its message.
    m_events = RunEvents();
    m_events.Add(listener);
    m_events.Add(&m_host, false);
}

void CleaningEngine::SettleActions()
{
    if (m_disposal) m_disposal->Settle();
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
bool CleaningEngine::AddLogLine(CString line)  // NOLINT(performance-unnecessary-value-param)
{
    // A stopped run logs nothing more: its next deletion will not be made.
    if (Stopping()) return false;
    m_log.Append(line);
    return true;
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

// A path as the lines and messages show it.
CString CleaningEngine::Shown(const CString& path) const { return m_modes.quotePaths ? QuotedPath(path) : path; }

CString CleaningEngine::LineFor(CleaningAction action, const CString& path) const
{
    // Most paths need no quotes: they go in as they are, with no copy.
    if (!m_quoting.Needs(path)) return ActionLine(m_disposal->Kind(), action, path);
    return ActionLine(m_disposal->Kind(), action, Shown(path));
}

ActionReport CleaningEngine::ReportOf(CleaningAction action, CString path) const
{
    ActionReport report;
    report.action = action;
    report.disposal = m_disposal->Kind();
    report.path = std::move(path);
    return report;
}

// The build output folder, emptied by its purge, whose line has just been logged.
void CleaningEngine::RemoveBuildOutputFolder(FolderListing& parent, const CString& path, std::uint64_t contents)
{
    ActionReport report = ReportOf(CleaningAction::RemoveFolder, path);
    report.buildOutputFolder = true;
    report.folderVisit = CurrentVisit();
    m_disposal->RemoveFolder(parent, std::move(report), contents);
}

// The reports come in the order of the lines, also when the actions were
// carried out on other threads: a build output folder's report comes right
// after those of its files, and carries what they held.
void CleaningEngine::Report(ActionReport& report)
{
    if (report.action == CleaningAction::RemoveFile && report.category == nullptr && report.rule == ProfileRule::None &&
        report.ok) {
        ++m_purgedFiles;
        m_purgedBytes += report.bytes;
    }
    CountGone(report);
    // The trash counts what went with a folder itself.
    if (report.action == CleaningAction::RemoveFolder && report.buildOutputFolder &&
        report.disposal != DisposalKind::Trash) {
        report.files = m_purgedFiles;
        report.bytes = m_purgedBytes;
        m_purgedFiles = m_purgedBytes = 0;
    }
    // Its answer comes after the line it answers and after those of the
    // actions before it, and is logged although the run has stopped.
    if (!report.attempted) m_log.Append(NotAttemptedLine(report.disposal, report.action, Shown(report.path)));
    m_events.Action(report);
}

bool CleaningEngine::StopRequested() const { return m_events.StopRequested(); }
