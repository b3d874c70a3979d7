#include "run_reporter.h"

#include "../engine/run/quoted_path.h"
#include "console_text.h"
#include "stop_signals.h"

void RunReporter::OnAction(const ActionReport& report)
{
    m_summary.Add(report);
    if (m_projects) m_projects->Add(report);
    if (m_json) m_json->Action(report);
    // Its own line says so; it is neither done nor a failure.
    if (!report.attempted) return;
    if (m_progress && report.ok && report.action == CleaningAction::RemoveFile) m_progress->AddFile(report.bytes);
    if (report.ok || report.withFolder) return;
    ++m_failures;
    m_out.Flush();  // the failure comes after its line, also in one shared file
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err, TARNWICK_COMMAND ": %s\n", DescribeFailure(report, true).c_str());
    std::fflush(m_err);
}

bool RunReporter::StopRequested() const { return m_out.Failed() || StopSignals::Caught(); }

void RunReporter::OnFolderListed()
{
    if (m_progress) m_progress->AddFolder();
}

// Named as any folder that could not be listed, with the system's reason:
// the dialog's words ("Probably the directory ... does not exist") would
// guess, where the command line knows.
void RunReporter::OnUnlistableFolder(const UnlistedFolder& folder) { OnListingFailed(folder.path, folder.reason); }

// Counted and named like a failed deletion: what the folder holds stays,
// unseen, and the run must not look complete.
void RunReporter::OnListingFailed(const CString& path, const CString& reason)
{
    ++m_failures;
    m_summary.AddListingFailure(path, reason);
    if (m_json) m_json->Unlistable(path, DescribeListingFailure(path, reason, false), reason.str());
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err, TARNWICK_COMMAND ": %s\n", DescribeListingFailure(path, reason, true).c_str());
    std::fflush(m_err);
}

// Never acted on, and never passed over in silence: it stays, as a file
// that could not be deleted does.
void RunReporter::OnUnusableName(const CString& path)
{
    ++m_failures;
    const std::string what = "cannot clean ";
    const std::string reason = "its name cannot be used on Windows";
    m_summary.AddFailure(what + path.str() + ": " + reason, what + QuotedPath(path).str() + ": " + reason);
    if (m_json) m_json->Unlistable(path, what + path.str() + ": " + reason, reason);
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err, TARNWICK_COMMAND ": %s%s: %s\n", what.c_str(), QuotedPath(path).str().c_str(), reason.c_str());
    std::fflush(m_err);
}

void RunReporter::OnKeptAsRecent(const CString& path, bool folder)
{
    (void)path;
    m_summary.AddKeptAsRecent(folder);
}

void RunReporter::OnKept(const CString& path, KeptReason reason) { m_summary.AddKept(path, reason); }

// Nothing in the repository goes: the run must not look complete.
void RunReporter::OnRepositoryFailed(const CString& folder, const std::string& reason)
{
    // A stop ended git, or came before it ran: what the repository holds
    // is not attempted, as everything else after a stop, and the stop's
    // own message tells it.
    if (StopSignals::Caught()) return;
    // After the outcomes of what was logged before, as with one thread.
    if (m_settle) m_settle();
    ++m_failures;
    const std::string what = "cannot ask git what the repository ";
    const std::string rest = " holds (" + reason + "), so nothing in it is deleted";
    m_summary.AddFailure(what + folder.str() + rest, what + QuotedPath(folder).str() + rest);
    if (m_json) m_json->Unlistable(folder, what + folder.str() + rest, reason);
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err,
              TARNWICK_COMMAND ": %s%s%s; --include-tracked --include-untracked cleans it without "
                               "asking, and also deletes the "
                               "by-products git tracks (committed libraries, files in tracked folders named like "
                               "build output folders)\n",
              what.c_str(), QuotedPath(folder).str().c_str(), rest.c_str());
    std::fflush(m_err);
}

// Kept like any other folder the run does not enter, and named: a user
// who meant it to be cleaned learns how.
void RunReporter::OnOtherFileSystem(const CString& path)
{
    m_summary.AddKeptOtherFileSystem();
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err, TARNWICK_COMMAND ": not entering %s: another file system (--cross-file-systems enters it)\n",
              QuotedPath(path).str().c_str());
    std::fflush(m_err);
}

void RunReporter::OnSolutionInUse(const CString& name)
{
    m_summary.AddInUse(name);
    if (m_json) m_json->InUse(name);
}

// Named once on standard error, as every folder the run does not enter,
// and counted in the summary.
void RunReporter::OnPackageFolderKept(const CString& path, PackageFolder kind)
{
    m_summary.AddKeptPackageFolder();
    const char* what = kind == PackageFolder::NuGet   ? "a NuGet package folder (--also nuget takes it whole)"
                       : kind == PackageFolder::Vcpkg ? "a vcpkg installed tree (--also vcpkg takes it whole)"
                                                      : "a node_modules folder";
    m_out.Flush();
    ProgressLine::Pause pause(m_progress);
    PrintText(m_err, TARNWICK_COMMAND ": not entering %s: %s\n", QuotedPath(path).str().c_str(), what);
    std::fflush(m_err);
}
