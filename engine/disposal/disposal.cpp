#include "disposal.h"

#include <cctype>
#include <string>

#include "parallel_deletion.h"

namespace {

// Deletes each file and removes each emptied folder.
class Deletion : public Disposal {
public:
    using Disposal::Disposal;
    DisposalKind Kind() const override { return DisposalKind::Delete; }

    void DisposeOfFile(FolderListing& folder, ActionReport report) override
    {
        if (NotAttemptedAfterStop(report)) return;
        report.ok = folder.DeleteEntryFile();
        if (!report.ok) report.error = folder.LastError();
        Report(report);
    }

    // Fails, and the folder stays, when the purge left something behind.
    void RemoveFolder(FolderListing& parent, ActionReport report, std::uint64_t) override
    {
        if (NotAttemptedAfterStop(report)) return;
        report.ok = parent.RemoveEntryFolder();
        if (!report.ok) report.error = parent.LastError();
        Report(report);
    }

    void RemoveEmptiedFolder(FolderListing& parent, std::uint64_t) override { parent.RemoveEntryFolder(); }
};

// Changes nothing: every action is taken to succeed.
class Preview : public Disposal {
public:
    using Disposal::Disposal;
    DisposalKind Kind() const override { return DisposalKind::Preview; }
    void DisposeOfFile(FolderListing&, ActionReport report) override { Report(report); }
    void RemoveFolder(FolderListing&, ActionReport report, std::uint64_t) override { Report(report); }
    void RemoveEmptiedFolder(FolderListing&, std::uint64_t) override {}
};

// Moves each file to the trash, and each build output folder whole; a
// kept one's subfolders go whole too, so nothing is ever removed.
class Trash : public TrashDisposal {
public:
    using TrashDisposal::TrashDisposal;
    DisposalKind Kind() const override { return DisposalKind::Trash; }

    void DisposeOfFile(FolderListing& folder, ActionReport report) override
    {
        if (NotAttemptedAfterStop(report)) return;
        report.ok = folder.TrashEntry();
        if (!report.ok) report.error = folder.LastError();
        Report(report);
    }

    void RemoveFolder(FolderListing&, ActionReport report, std::uint64_t) override { Report(report); }
    void RemoveEmptiedFolder(FolderListing&, std::uint64_t) override {}

    void MoveFolderWhole(FolderListing& parent, const CString& unmovable, std::vector<ActionReport>& files,
                         const ActionReport& moved) override
    {
        ActionReport folder = moved;
        if (StopRequested()) {
            LeaveAfterStop(files);
            // A subfolder of a kept one moves with no line of its own: nothing to answer.
            if (folder.buildOutputFolder) ReportNotAttempted(folder);
            return;
        }
        if (!unmovable.IsEmpty()) {
            folder.ok = false;
            folder.error = unmovable;
        } else {
            folder.ok = parent.TrashEntry();
            if (!folder.ok) folder.error = parent.LastError();
        }
        for (ActionReport& file : files) {
            file.ok = folder.ok;
            file.error = folder.error;
            if (folder.ok) {
                ++folder.files;
                folder.bytes += file.bytes;
            }
            Report(file);
        }
        Report(folder);
    }
};

}  // namespace

// A stop that came as the action's line was logged (a signal, or the very
// write of that line failing) keeps it from being attempted; it is
// reported as such, so that its line has its answer.
bool Disposal::NotAttemptedAfterStop(ActionReport& report)
{
    if (!StopRequested()) return false;
    ReportNotAttempted(report);
    return true;
}

void Disposal::ReportNotAttempted(ActionReport& report)
{
    report.ok = false;
    report.attempted = false;
    report.error = CString();
    Report(report);
}

void TrashDisposal::LeaveAfterStop(std::vector<ActionReport>& files)
{
    for (ActionReport& file : files) ReportNotAttempted(file);
}

std::unique_ptr<Disposal> MakeDisposal(const RunModes& modes, ActionSink& sink)
{
    if (modes.dryRun) return std::make_unique<Preview>(sink);
    if (modes.trash) return std::make_unique<Trash>(sink);
    if (modes.jobs > 1) {
        // Actions in flight: enough for the walk to list past a few huge
        // folders while one worker deletes in each (a few hundred bytes
        // apiece: some 30 MB at most). The folders they hold open: a few
        // per worker, far below the open-file limit.
        const std::size_t kInFlight = 131072;
        const std::size_t kFoldersPerWorker = 16;
        const auto workers = static_cast<std::size_t>(modes.jobs);
        // With an age limit the walk reads each file's date, and its length with it.
        const bool measure = modes.measureSizes && !modes.limitAge;
        return std::make_unique<ParallelDeletion>(sink, modes.jobs, kInFlight, kFoldersPerWorker * workers, measure);
    }
    return std::make_unique<Deletion>(sink);
}

const char* ActionLineStart(DisposalKind kind, CleaningAction action)
{
    const bool file = action == CleaningAction::RemoveFile;
    switch (kind) {
    case DisposalKind::Delete: return file ? "Deleting file " : "Removing directory ";
    case DisposalKind::Preview: return file ? "Would delete file " : "Would remove directory ";
    case DisposalKind::Trash: return file ? "Trashing file " : "Trashing directory ";
    }
    return "";
}

CString ActionLine(DisposalKind kind, CleaningAction action, const CString& shownPath)
{
    CString line = ActionLineStart(kind, action);
    line += shownPath;
    return line;
}

// The words of the line it answers after "Stopped before": the path is
// spelt as there, and a reader finds both lines by it.
CString NotAttemptedLine(DisposalKind kind, CleaningAction action, const CString& shownPath)
{
    std::string words = ActionLine(kind, action, shownPath).str();
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return CString(("Stopped before " + words).c_str());
}
