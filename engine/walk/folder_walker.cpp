// The cleaning walk: files go to the classifier, build output folders are
// purged (or moved to the trash) and removed, every other folder is walked.
#include "run/cleaning_engine.h"

#include <utility>
#include <vector>
#include "folder_walk.h"

// The folder the run starts with and every ordinary folder below it.
class CleaningEngine::CleaningVisit : public FolderVisitor {
public:
    CleaningVisit(CleaningEngine& engine, const CString& top) : m_engine(engine), m_top(top) {}
    bool Done() override { return m_engine.Stopping(); }
    Step Opened(FolderListing& folder) override
    {
        m_engine.m_events.FolderListed();
        return m_engine.WalksByProfile() ? m_engine.EnterFolder(folder) : Step::Enter;
    }
    void Ended() override
    {
        if (m_engine.WalksByProfile()) m_engine.LeaveFolder();
    }
    void Left(FolderListing& parent) override
    {
        if (m_engine.WalksByProfile()) m_engine.AfterSubfolder(parent);
    }

    Step Visit(FolderListing& folder) override
    {
        if (m_engine.WalksByProfile()) return m_engine.VisitByProfile(folder);
        switch (folder.Kind()) {
        case EntryKind::File: m_engine.CleanFile(folder, folder.GetFilePath()); break;
        case EntryKind::Folder:
            if (m_engine.IsGuardedFolder(folder)) break;
            if (!m_engine.m_rules.IsBuildOutputFolder(folder.GetFilePath())) return Step::Enter;
            m_engine.CleanBuildOutputFolder(folder);
            break;
        case EntryKind::Dots:
        case EntryKind::Link:
        case EntryKind::Ignored: break;
        }
        return Step::Skip;
    }

    bool MadeRoom() override { return m_engine.m_disposal->Settle(); }
    void Unlistable(FolderListing& parent) override
    {
        m_engine.ReportUnlistable(parent.GetFilePath(), parent.LastError());
    }
    void Broken(FolderListing& listing, FolderListing* parent) override
    {
        if (!m_engine.m_contexts.empty()) m_engine.m_contexts.back().broken = true;
        m_engine.NoteBroken(listing, parent ? parent->GetFilePath() : m_top);
    }

private:
    CleaningEngine& m_engine;
    const CString& m_top;
};

// Everything inside a build output folder goes, whatever its name.
class CleaningEngine::PurgeVisit : public FolderVisitor {
public:
    explicit PurgeVisit(CleaningEngine& engine) : m_engine(engine) {}
    bool Done() override { return m_engine.Stopping(); }
    Step Opened(FolderListing& folder) override
    {
        m_contents.push_back(m_engine.m_disposal->ActionsSoFar());
        m_engine.m_events.FolderListed();
        return Kept(m_engine.HoldsKeepMarker(folder)) ? Step::Skip : Step::Enter;
    }
    void Ended() override
    {
        m_left = m_contents.back();
        m_contents.pop_back();
    }

    Step Visit(FolderListing& folder) override
    {
        switch (folder.Kind()) {
        case EntryKind::File:
            if (!Kept(m_engine.KeptInPurge(folder, false))) m_engine.PurgeFile(folder);
            break;
        case EntryKind::Folder:
            if (m_engine.IsGuardedFolder(folder)) return Step::Skip;
            return Kept(m_engine.KeptInPurge(folder, true)) ? Step::Skip : Step::Enter;
        case EntryKind::Dots:
        case EntryKind::Link:
        case EntryKind::Ignored: break;
        }
        return Step::Skip;
    }

    // A subfolder is emptied and removed; only the outer build output
    // folder gets a line of its own.
    void Left(FolderListing& parent) override
    {
        // One that holds something the guard keeps stays, as its folder does.
        if (m_engine.Stopping() || m_engine.m_rules.GuardKeepsFolder(parent.GetFilePath())) return;
        m_engine.m_disposal->RemoveEmptiedFolder(parent, m_left);
    }
    bool MadeRoom() override { return m_engine.m_disposal->Settle(); }
    void Unlistable(FolderListing& parent) override
    {
        m_left = m_engine.m_disposal->ActionsSoFar();  // nothing of it was disposed of
        m_engine.NoteUnlisted(parent);
    }
    void Broken(FolderListing& listing, FolderListing* parent) override
    {
        m_engine.NoteBroken(listing, parent->GetFilePath());
    }

private:
    // What the profile keeps stays, and so does the build output folder.
    bool Kept(bool kept)
    {
        if (kept) m_engine.m_purgeKept = true;
        return kept;
    }

    CleaningEngine& m_engine;
    // Where the contents of each folder being purged began, outermost
    // first (Disposal::ActionsSoFar); and of the one left last.
    std::vector<std::uint64_t> m_contents;
    std::uint64_t m_left = 0;
};

// Paths go by value through the walk: each call holds its own copy.
void CleaningEngine::CleanFolder(CString path)  // NOLINT(performance-unnecessary-value-param)
{
    m_disposal = MakeDisposal(m_modes, *this);
    m_enteringPath = path;
    m_purgedFiles = m_purgedBytes = 0;
    std::unique_ptr<FolderListing> listing = m_files.OpenFolder(path);
    if (!listing) {
        ReportUnlistable(path, m_files.LastError());
        return;
    }
    CleaningVisit visit(*this, path);
    WalkFolder(*listing, nullptr, visit);
    m_disposal->Finish();
}

// The current entry of `parent`, a subfolder, opened for listing: tried
// once more when the disposal's work still going held folders open.
std::unique_ptr<FolderListing> CleaningEngine::OpenSubfolder(FolderListing& parent)
{
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing && m_disposal->Settle()) listing = parent.OpenSubfolder();
    return listing;
}

// The current entry of `folder`, a subfolder, is one that no run enters,
// classifies, purges or removes: a version-control system's records, and
// in trash mode a trash directory. Inside a build output folder it stays,
// and so does the build output folder, like any folder still holding
// something.
bool CleaningEngine::IsGuardedFolder(FolderListing& folder) const
{
    return m_rules.IsNeverEnteredByName(folder.GetFilePath()) || (m_rules.LeavesTrashAlone() && folder.IsTrashFolder());
}

// The current entry of `parent`, a build output folder.
void CleaningEngine::CleanBuildOutputFolder(FolderListing& parent)
{
    // With an age limit a folder that holds recent work stays whole.
    if (m_rules.LimitsAge() && !FolderOldEnough(parent)) {
        m_events.KeptAsRecent(parent.GetFilePath(), true);
        return;
    }
    if (m_disposal->Kind() == DisposalKind::Trash) {
        TrashBuildOutputFolder(parent);
        return;
    }
    m_purgeKept = false;
    const std::uint64_t contents = m_disposal->ActionsSoFar();
    PurgeFolder(parent);
    if (m_rules.KeepsEmptyFolders()) return;
    CString path = parent.GetFilePath();
    // Holding something that stays, the folder stays too: no line, no
    // attempt. What went from it is counted with no folder's report.
    if (m_purgeKept || m_rules.GuardKeepsFolder(path)) {
        m_disposal->Settle();
        m_purgedFiles = m_purgedBytes = 0;
        return;
    }
    if (AddLogLine(LineFor(CleaningAction::RemoveFolder, path))) RemoveBuildOutputFolder(parent, path, contents);
}

void CleaningEngine::PurgeFolder(FolderListing& parent)
{
    // A build output folder that cannot be listed is passed over in silence
    // in the dialog; the command line hears of it as a failure.
    std::unique_ptr<FolderListing> listing = OpenSubfolder(parent);
    if (!listing) {
        NoteUnlisted(parent);
        return;
    }
    PurgeVisit visit(*this);
    WalkFolder(*listing, &parent, visit);
}

// The current entry of `folder`, a file inside a build output folder:
// logged, then disposed of whatever its name.
void CleaningEngine::PurgeFile(FolderListing& folder)
{
    if (!folder.IsEntryInPlace()) return;
    ActionReport report = ReportOf(CleaningAction::RemoveFile, folder.GetFilePath());
    if (m_rules.GuardKeepsFile(report.path)) return;
    EntryInfo entry;
    if (m_rules.MeasuresSizes()) folder.ReadEntryInfo(entry);
    report.bytes = entry.bytes;
    report.modified = entry.modified;
    // A log that can no longer be written stops the deleting at once.
    if (AddLogLine(LineFor(CleaningAction::RemoveFile, report.path)))
        m_disposal->DisposeOfFile(folder, std::move(report));
}

// Listeners hear of a folder left unlisted after the reports of every
// action logged before it, as the lines come: the disposal settles first.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and the system's text, named at every call
void CleaningEngine::ReportUnlistable(const CString& path, const CString& reason)
{
    m_disposal->Settle();
    m_events.UnlistableFolder(path, UnlistableFolderMessage(Shown(path)), reason);
}

// The current entry of `parent`, a subfolder that could not be opened for
// listing where no message box is shown for it.
void CleaningEngine::NoteUnlisted(FolderListing& parent)
{
    m_disposal->Settle();
    m_events.ListingFailed(parent.GetFilePath(), parent.LastError());
}

// `listing`, of the folder `path`, ended on a read error before it had
// shown every entry: what it left out stays, and the command line hears why.
void CleaningEngine::NoteBroken(FolderListing& listing, const CString& path)
{
    m_disposal->Settle();
    m_events.ListingFailed(path, listing.LastError());
}
