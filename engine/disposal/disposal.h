// How a run disposes of what it has logged: deletes it, only previews it,
// or moves it to the trash. Chosen once for the run; the walk decides
// what goes and in which order, the disposal acts and reports.
//
// A disposal acts on the current entry of a listing, whose line is in the
// log already, and reports each outcome to its sink. One may complete an
// action after the walk has moved on, as long as every report has been
// made when Finish returns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "request/action_report.h"
#include "fs/platform_services.h"
#include "request/run_modes.h"

class TrashDisposal;

// Who hears each outcome. The report is the disposal's own to give: the
// sink may complete it (a build output folder's figures) before passing it on.
class ActionSink {
public:
    virtual ~ActionSink() = default;
    virtual void Report(ActionReport& report) = 0;
    // True once the run should start no more actions (RunListener::StopRequested).
    virtual bool StopRequested() const { return false; }
};

class Disposal {
public:
    explicit Disposal(ActionSink& sink) : m_sink(sink) {}
    virtual ~Disposal() = default;
    Disposal(const Disposal&) = delete;
    Disposal& operator=(const Disposal&) = delete;

    virtual DisposalKind Kind() const = 0;
    // The current entry of `folder`, a file: `report` names it; its outcome is filled in.
    virtual void DisposeOfFile(FolderListing& folder, ActionReport report) = 0;
    // How many actions were asked for so far. Taken as a folder's contents
    // begin, it is the `contents` given with the folder's removal: a
    // disposal that acts after the walk moved on attempts the removal once
    // the actions from there on are done, and waits for no others. 0
    // stands for every action before the removal.
    virtual std::uint64_t ActionsSoFar() const { return 0; }
    // Whether the disposal reads the length of a file of `folder` itself,
    // where it deletes it, and fills it in the report: then the walk does not.
    virtual bool MeasuresFiles(const FolderListing& folder) const
    {
        (void)folder;
        return false;
    }
    // The current entry of `parent`, a build output folder whose contents
    // were disposed of: removed if it is empty now.
    virtual void RemoveFolder(FolderListing& parent, ActionReport report, std::uint64_t contents) = 0;
    // The current entry of `parent`, a subfolder emptied inside a build
    // output folder: removed without a line or a report of its own.
    virtual void RemoveEmptiedFolder(FolderListing& parent, std::uint64_t contents) = 0;
    // What only the trash does (TrashDisposal); null for every other disposal.
    virtual TrashDisposal* AsTrash() { return nullptr; }
    // Waits until every action begun so far has been reported; true when
    // some were still going. Actions still going may hold folders open: a
    // folder that could not be opened for lack of descriptors may open now.
    virtual bool Settle() { return false; }
    // Returns once every action has been reported.
    virtual void Finish() {}

protected:
    void Report(ActionReport& report) { m_sink.Report(report); }
    bool StopRequested() const { return m_sink.StopRequested(); }
    // After a stop: reports `report` as not attempted, and says so.
    bool NotAttemptedAfterStop(ActionReport& report);
    void ReportNotAttempted(ActionReport& report);

private:
    ActionSink& m_sink;
};

// A disposal that moves to the trash, which can also move a folder whole.
class TrashDisposal : public Disposal {
public:
    using Disposal::Disposal;
    TrashDisposal* AsTrash() final { return this; }
    // The current entry of `parent`, a folder whose files were logged as
    // `files`, leaves whole, or stays when `unmovable` says why it cannot;
    // its files are reported with its outcome, then itself.
    // After a stop the folder stays, and the lines of `files` are answered
    // as not attempted; so is its own, which only a build output folder has.
    virtual void MoveFolderWhole(FolderListing& parent, const CString& unmovable, std::vector<ActionReport>& files,
                                 const ActionReport& folder) = 0;
    // The files of a folder a stop kept from moving before its own line
    // was logged: each logged line is answered as not attempted.
    void LeaveAfterStop(std::vector<ActionReport>& files);
};

// The disposal the run's modes ask for.
std::unique_ptr<Disposal> MakeDisposal(const RunModes& modes, ActionSink& sink);

// The log line of an action: "Deleting file %s", "Removing directory %s";
// in a preview "Would delete file %s", "Would remove directory %s"; and
// when the entry goes to the trash "Trashing file %s", "Trashing directory %s".
CString ActionLine(DisposalKind kind, CleaningAction action, const CString& shownPath);
// The words of that line before the path: "Deleting file ", "Would remove directory "...
const char* ActionLineStart(DisposalKind kind, CleaningAction action);
// The line that answers an action line a stop kept from being attempted:
// "Stopped before deleting file %s", "Stopped before removing directory
// %s", and with the trash "Stopped before trashing file %s"... A preview
// attempts nothing, so it has none; nor has a run that is never stopped
// (the dialog's).
CString NotAttemptedLine(DisposalKind kind, CleaningAction action, const CString& shownPath);
