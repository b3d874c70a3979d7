#include "run_reporter.h"

#include "../engine/run_events.h"
#include "stop_signals.h"

void RunReporter::OnAction(const ActionReport& report)
{
    m_summary.Add(report);
    if (m_json) m_json->Action(report);
    if (m_progress && report.ok && report.action == CleaningAction::RemoveFile) m_progress->AddFile(report.bytes);
    if (report.ok || report.withFolder) return;
    ++m_failures;
    m_out.Flush();  // the failure comes after its line, also in one shared file
    ProgressLine::Pause pause(m_progress);
    std::fprintf(m_err, "tarnwick: %s\n", DescribeFailure(report, true).c_str());
    std::fflush(m_err);
}

bool RunReporter::StopRequested() const { return m_out.Failed() || StopSignals::Caught(); }

void RunReporter::OnFolderListed()
{
    if (m_progress) m_progress->AddFolder();
}

// The message itself goes to standard error from the host; JSON carries
// the path unquoted, escaped as JSON escapes it.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and a message, named at every call
void RunReporter::OnUnlistableFolder(const CString& path, const CString& message)
{
    (void)message;
    if (m_json) m_json->Unlistable(path, UnlistableFolderMessage(path));
}

// Counted and named like a failed deletion: what the folder holds stays,
// unseen, and the run must not look complete.
void RunReporter::OnListingFailed(const CString& path, const CString& reason)
{
    ++m_failures;
    m_summary.AddListingFailure(path, reason);
    if (m_json) m_json->Unlistable(path, CString(DescribeListingFailure(path, reason, false)));
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    std::fprintf(m_err, "tarnwick: %s\n", DescribeListingFailure(path, reason, true).c_str());
    std::fflush(m_err);
}

void RunReporter::OnSolutionInUse(const CString& name)
{
    m_summary.AddInUse(name);
    if (m_json) m_json->InUse(name);
}
