#include "cleaning_engine.h"

#include <utility>

#include "../../framework/archive.h"
#include "../../framework/file.h"
#include "quoted_path.h"
#include "walk/cleaning_visit.h"
#include "walk/profile_walk.h"
#include "walk/visit_context.h"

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
    m_notes = WalkNotes(modes.excludes.size());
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
    return AppendLine(line);
}

bool CleaningEngine::AppendLine(const CString& line)
{
    // A stopped run logs nothing more: its next deletion will not be made.
    if (m_events.StopRequested()) return false;
    m_log.Append(line);
    return true;
}

void CleaningEngine::WriteLogFile() { WriteCleaningLog(m_log, m_modes); }

void WriteCleaningLog(const CleaningLog& log, const RunModes& modes)
{
    const UINT regularOnly = modes.regularLogFile ? CFile::modeRegularOnly : 0u;
    const CString name = modes.logFileName.IsEmpty() ? CString(kLogFileName) : modes.logFileName;
    CFile file(name, CFile::modeCreate | CFile::modeWrite | regularOnly);
    CArchive archive(&file, CArchive::store, 4096);
    for (int i = 0; i < log.Count(); ++i) {
        CString line = log.Line(i) + "\r\n";
        archive.WriteString(line);
    }
    // The archive's buffer reaches the file only here; on a full disk this
    // is where the failure shows, so neither close may be skipped.
    archive.Close();
    file.Close();
}

// Two: a third and a fourth gained nothing where measured (the walk takes
// no faster) and spend processor time the deletions need. A dry run on
// several jobs has them too: listing is nearly all it does. The trash
// walks on one thread, as --jobs 1 does.
int ListingHelpers(const RunModes& modes)
{
    if (modes.trash || modes.jobs <= 1) return 0;
    return 2;
}

// Paths go by value through the walk: each call holds its own copy.
void CleaningEngine::CleanFolder(CString path)  // NOLINT(performance-unnecessary-value-param)
{
    m_disposal = MakeDisposal(m_modes, *this);
    // The words of each kind of line: a line's path comes last.
    m_fileWords = ActionLine(m_disposal->Kind(), CleaningAction::RemoveFile, CString());
    m_folderWords = ActionLine(m_disposal->Kind(), CleaningAction::RemoveFolder, CString());
    m_tally.Forget();
    const VisitContext context{m_modes,  m_rules, m_profile, *m_disposal,         *this,
                               m_events, m_notes, m_tally,   m_files.Separator(), m_files.NamesIgnoreCase()};
    std::unique_ptr<FolderListing> listing = m_files.OpenFolder(path);
    if (!listing) {
        context.ReportUnlistable(path, m_files.LastError());
        return;
    }
    // One visit for the whole run: the profile's, or the dialog's.
    if (context.WalksByProfile()) {
        ProfileWalk walk(context, path);
        Walk(std::move(listing), walk, &walk);
    } else {
        CleaningVisit visit(context, path);
        Walk(std::move(listing), visit, nullptr);
    }
}

// Every report of the walk has come in when it returns.
void CleaningEngine::Walk(std::unique_ptr<FolderListing> listing, FolderVisitor& visit, ProfileWalk* profileWalk)
{
    m_profileWalk = profileWalk;
    WalkFolder(*listing, nullptr, visit);
    // Let go of before the deletions are waited for: what was listed
    // ahead of the walk and not entered (after a stop) is closed now.
    listing.reset();
    m_disposal->Finish();
    m_profileWalk = nullptr;
}

// A path as the lines and messages show it.
CString CleaningEngine::Shown(const CString& path) const { return m_modes.quotePaths ? QuotedPath(path) : path; }

// Every action's line is made here: its words were spelt once for the
// run, and the line is put together in the same buffer each time, with no
// allocation once the room is there.
bool CleaningEngine::WriteLine(CleaningAction action, const CString& path)
{
    // A stopped run logs nothing more: its next deletion will not be made.
    if (m_events.StopRequested()) return false;
    const CString& words = action == CleaningAction::RemoveFile ? m_fileWords : m_folderWords;
    // Most paths need no quotes: they go in as they are.
    if (m_modes.quotePaths && m_quoting.Needs(path))
        m_log.AppendAction(words, QuotedPath(path), m_line);
    else
        m_log.AppendAction(words, path, m_line);
    return true;
}

// The reports come in the order of the lines, also when the actions were
// carried out on other threads: a build output folder's report comes right
// after those of its files, and carries what they held.
void CleaningEngine::Report(ActionReport& report)
{
    m_tally.Count(report);
    if (m_profileWalk) m_profileWalk->Heard(report);
    // Its answer comes after the line it answers and after those of the
    // actions before it, and is logged although the run has stopped.
    if (!report.attempted) m_log.Append(NotAttemptedLine(report.disposal, report.action, Shown(report.path)));
    m_events.Action(report);
}

bool CleaningEngine::StopRequested() const { return m_events.StopRequested(); }
