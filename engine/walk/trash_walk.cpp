// Build output folders in trash mode. A folder that would be removed goes
// to the trash whole, as one entry that restores as a folder; its entries
// are walked first only to log their lines, since the log names every
// file that leaves (a link that leaves with it gets its line too). A
// folder kept by "keep empty folders" stays, and each entry inside it
// goes to the trash on its own, a subfolder whole.
#include "run/cleaning_engine.h"
#include "folder_walk.h"

namespace {
const char kNotAllListed[] = "not all of it could be listed, so it stays where it is";
const char kHoldsKept[] = "it holds what is kept (a file no flag takes, an excluded path, a .tarnwick-keep), "
                          "so it stays where it is";
}  // namespace

// The entries of a kept build output folder: files one by one, subfolders whole.
class CleaningEngine::TrashEachVisit : public FolderVisitor {
public:
    explicit TrashEachVisit(CleaningEngine& engine) : m_engine(engine) {}
    bool Done() override { return m_engine.Stopping(); }
    Step Opened(FolderListing& folder) override
    {
        m_engine.m_events.FolderListed();
        return m_engine.HoldsKeepMarker(folder) ? Step::Skip : Step::Enter;
    }

    Step Visit(FolderListing& folder) override
    {
        const bool kept = m_engine.KeptInPurge(folder, folder.Kind() == EntryKind::Folder);
        if (kept) return Step::Skip;
        if (folder.Kind() == EntryKind::File)
            m_engine.PurgeFile(folder);
        else if (folder.Kind() == EntryKind::Folder && !m_engine.IsGuardedFolder(folder)) {
            // What is kept stays where it is: a folder holding it is walked.
            if (m_engine.HoldsKept(folder)) return Step::Enter;
            m_engine.TrashSubfolder(folder);
        }
        return Step::Skip;
    }

    void Unlistable(FolderListing&) override {}
    void Broken(FolderListing& listing, FolderListing* parent) override
    {
        m_engine.NoteBroken(listing, parent->GetFilePath());
    }

private:
    CleaningEngine& m_engine;
};

// Logs every file and link at any depth, as a purge would, and notes its
// size. Finds why the folder cannot go whole: whatever a folder that could
// not be listed holds would go unlogged, and what no run may touch
// (version-control records, a name that cannot be logged safely) would
// leave with it.
class CleaningEngine::TrashLogVisit : public FolderVisitor {
public:
    TrashLogVisit(CleaningEngine& engine, std::vector<ActionReport>& files) : m_engine(engine), m_files(files) {}
    const CString& Unmovable() const { return m_unmovable; }
    bool Done() override { return m_engine.Stopping(); }
    Step Opened(FolderListing& folder) override
    {
        m_engine.m_events.FolderListed();
        if (!m_engine.HoldsKeepMarker(folder)) return Step::Enter;
        m_unmovable = kHoldsKept;
        return Step::Skip;
    }

    Step Visit(FolderListing& folder) override
    {
        if (m_engine.KeptInPurge(folder, folder.Kind() == EntryKind::Folder)) {
            m_unmovable = kHoldsKept;
            return Step::Skip;
        }
        switch (folder.Kind()) {
        case EntryKind::File:
        case EntryKind::Link:
            // A guard that learns only here of something that stays (a
            // repository found inside) keeps the whole folder.
            if (m_engine.m_rules.GuardKeepsFile(folder.GetFilePath())) {
                m_unmovable = "it holds a file that stays, so it stays where it is";
                break;
            }
            // Whatever the name leads to, the entry itself moves with its
            // folder: a link goes as the link, never its target.
            LogLeavingEntry(folder);
            break;
        case EntryKind::Folder:
            if (!m_engine.IsGuardedFolder(folder)) return Step::Enter;
            m_unmovable = "it holds a folder that is never cleaned, so it stays where it is";
            break;
        case EntryKind::Ignored:
            m_unmovable = "it holds a name that cannot be logged safely, so it stays where it is";
            break;
        case EntryKind::Dots: break;
        }
        return Step::Skip;
    }

    void Unlistable(FolderListing& parent) override
    {
        m_engine.NoteUnlisted(parent);
        m_unmovable = kNotAllListed;
    }
    void Broken(FolderListing& listing, FolderListing* parent) override
    {
        m_engine.NoteBroken(listing, parent->GetFilePath());
        m_unmovable = kNotAllListed;
    }
    void Ended() override
    {
        if (m_engine.Stopping()) m_unmovable = "the run was stopped";
    }

private:
    void LogLeavingEntry(FolderListing& folder)
    {
        ActionReport file = m_engine.ReportOf(CleaningAction::RemoveFile, folder.GetFilePath());
        EntryInfo entry;
        if (m_engine.m_rules.MeasuresSizes()) folder.ReadEntryInfo(entry);
        file.bytes = entry.bytes;
        file.modified = entry.modified;
        file.withFolder = true;
        m_engine.AddLogLine(m_engine.LineFor(CleaningAction::RemoveFile, file.path));
        m_files.push_back(file);
    }

    CleaningEngine& m_engine;
    std::vector<ActionReport>& m_files;
    CString m_unmovable;
};

// Finds, and stops at, the first thing inside a folder that the command
// line's profile keeps: the folder cannot go whole.
class CleaningEngine::KeptEntryVisit : public FolderVisitor {
public:
    explicit KeptEntryVisit(const CleaningEngine& engine) : m_engine(engine) {}
    bool Found() const { return m_found; }
    bool Done() override { return m_found; }
    Step Opened(FolderListing& folder) override
    {
        m_found = m_found || m_engine.HoldsKeepMarker(folder);
        return m_found ? Step::Skip : Step::Enter;
    }

    Step Visit(FolderListing& folder) override
    {
        const bool isFolder = folder.Kind() == EntryKind::Folder;
        if (isFolder && m_engine.IsGuardedFolder(folder)) return Step::Skip;
        if ((isFolder || folder.Kind() == EntryKind::File) && m_engine.KeptInPurge(folder, isFolder)) m_found = true;
        return isFolder && !m_found ? Step::Enter : Step::Skip;
    }

    // What could not be listed keeps the folder anyway (TrashLogVisit).
    void Unlistable(FolderListing&) override {}
    void Broken(FolderListing&, FolderListing*) override {}

private:
    const CleaningEngine& m_engine;
    bool m_found = false;
};

bool CleaningEngine::HoldsKept(FolderListing& parent) const
{
    if (!WalksByProfile()) return false;
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) return false;
    KeptEntryVisit visit(*this);
    WalkFolder(*listing, &parent, visit);
    return visit.Found();
}

void CleaningEngine::TrashBuildOutputFolder(FolderListing& parent)
{
    // A folder holding what is kept stays, and the rest goes entry by entry.
    const bool holdsKept = HoldsKept(parent);
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) NoteUnlisted(parent);
    // A folder that holds something that stays cannot go whole: it stays,
    // and what may go inside it goes entry by entry.
    if (m_rules.KeepsEmptyFolders() || holdsKept || m_rules.GuardKeepsFolder(parent.GetFilePath())) {
        TrashEachVisit visit(*this);
        if (listing) WalkFolder(*listing, &parent, visit);
        return;
    }
    std::vector<ActionReport> files;
    CString unmovable = listing ? LogSubtree(*listing, parent, files) : CString(kNotAllListed);
    listing.reset();  // no listing of the folder is open while it moves
    ActionReport folder = ReportOf(CleaningAction::RemoveFolder, parent.GetFilePath());
    folder.buildOutputFolder = true;
    folder.folderVisit = CurrentVisit();
    AddLogLine(LineFor(CleaningAction::RemoveFolder, folder.path));
    if (Stopping()) return;
    m_disposal->MoveFolderWhole(parent, unmovable, files, folder);
}

// The current entry of `folder`, a subfolder of a kept build output folder.
void CleaningEngine::TrashSubfolder(FolderListing& folder)
{
    std::vector<ActionReport> files;
    std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
    if (!listing) NoteUnlisted(folder);
    if (listing && m_rules.GuardKeepsFolder(folder.GetFilePath())) {
        // It stays, as its parent does; what may go inside it goes entry by entry.
        TrashEachVisit visit(*this);
        WalkFolder(*listing, &folder, visit);
        return;
    }
    CString unmovable = listing ? LogSubtree(*listing, folder, files) : CString(kNotAllListed);
    listing.reset();
    if (Stopping()) return;
    m_disposal->MoveFolderWhole(folder, unmovable, files, ReportOf(CleaningAction::RemoveFolder, folder.GetFilePath()));
}

// `folder` lists the current entry of `parent`.
CString CleaningEngine::LogSubtree(FolderListing& folder, FolderListing& parent, std::vector<ActionReport>& files)
{
    TrashLogVisit visit(*this, files);
    WalkFolder(folder, &parent, visit);
    return visit.Unmovable();
}
