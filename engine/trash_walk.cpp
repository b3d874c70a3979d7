// Build output folders in trash mode. A folder that would be removed goes
// to the trash whole, as one entry that restores as a folder; its entries
// are walked first only to log their lines, since the log names every
// file that leaves (a link that leaves with it gets its line too). A
// folder kept by "keep empty folders" stays, and each entry inside it
// goes to the trash on its own, a subfolder whole.
#include "cleaning_engine.h"

namespace {
const char kNotAllListed[] = "not all of it could be listed, so it stays where it is";
}  // namespace

void CleaningEngine::TrashBuildOutputFolder(FolderListing& parent)
{
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) NoteUnlisted(parent);
    // A folder that holds something that stays cannot go whole: it stays,
    // and what may go inside it goes entry by entry.
    if (m_options.m_bKeepEmptyFolders || GuardKeepsFolder(parent.GetFilePath())) {
        if (listing) TrashEachEntry(*listing, parent);
        return;
    }
    std::vector<ActionReport> files;
    CString unmovable = listing ? LogSubtree(*listing, parent, files) : CString(kNotAllListed);
    listing.reset();  // no listing of the folder is open while it moves
    ActionReport folder;
    folder.action = CleaningAction::RemoveFolder;
    folder.path = parent.GetFilePath();
    folder.buildOutputFolder = true;
    AddLogLine(FolderLine(folder.path));
    if (Stopping()) return;
    MoveWhole(parent, unmovable, files, folder);
}

// `folder` lists the build output folder that is the current entry of `parent`.
void CleaningEngine::TrashEachEntry(FolderListing& folder, FolderListing& parent)
{
    NoteFolderListed();
    while (!Stopping() && folder.FindNextEntry()) {
        if (folder.Kind() == EntryKind::File) {
            if (!folder.IsEntryInPlace()) continue;
            CString path = folder.GetFilePath();
            if (GuardKeepsFile(path)) continue;
            EntryInfo entry;
            if (m_modes.measureSizes) folder.ReadEntryInfo(entry);
            AddLogLine(FileLine(path));
            DisposeOfFile(folder, path, nullptr, entry);
        } else if (folder.Kind() == EntryKind::Folder && !IsGuardedFolder(folder)) {
            std::vector<ActionReport> files;
            std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
            if (!listing) NoteUnlisted(folder);
            if (listing && GuardKeepsFolder(folder.GetFilePath())) {
                TrashEachEntry(*listing, folder);  // it stays, as its parent does
                continue;
            }
            CString unmovable = listing ? LogSubtree(*listing, folder, files) : CString(kNotAllListed);
            listing.reset();
            if (Stopping()) return;
            ActionReport subfolder;
            subfolder.action = CleaningAction::RemoveFolder;
            subfolder.path = folder.GetFilePath();
            MoveWhole(folder, unmovable, files, subfolder);
        }
    }
    if (folder.ListingBroken()) NoteBroken(folder, parent.GetFilePath());
}

// Logs every file and link inside `folder` (the current entry of
// `parent`) at any depth, as a purge would, and notes its size. Returns
// why the folder cannot go whole, or nothing when it can: whatever a
// folder that could not be listed holds would go unlogged, and what no run
// may touch (version-control records, a name that cannot be logged
// safely) would leave with it.
CString CleaningEngine::LogSubtree(FolderListing& folder, FolderListing& parent, std::vector<ActionReport>& files)
{
    NoteFolderListed();
    CString unmovable;
    while (!Stopping() && folder.FindNextEntry()) {
        switch (folder.Kind()) {
        case EntryKind::File:
        case EntryKind::Link:
            // A guard that learns only here of something that stays (a
            // repository found inside) keeps the whole folder.
            if (GuardKeepsFile(folder.GetFilePath())) {
                unmovable = "it holds a file that stays, so it stays where it is";
                break;
            }
            // Whatever the name leads to, the entry itself moves with its
            // folder: a link goes as the link, never its target.
            LogLeavingEntry(folder, files);
            break;
        case EntryKind::Folder: {
            if (IsGuardedFolder(folder)) {
                unmovable = "it holds a folder that is never cleaned, so it stays where it is";
                break;
            }
            std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
            if (!listing) NoteUnlisted(folder);
            CString inner = listing ? LogSubtree(*listing, folder, files) : CString(kNotAllListed);
            if (!inner.IsEmpty()) unmovable = inner;
            break;
        }
        case EntryKind::Ignored:
            unmovable = "it holds a name that cannot be logged safely, so it stays where it is";
            break;
        case EntryKind::Dots: break;
        }
    }
    if (folder.ListingBroken()) {
        NoteBroken(folder, parent.GetFilePath());
        unmovable = kNotAllListed;
    }
    if (Stopping()) unmovable = "the run was stopped";
    return unmovable;
}

void CleaningEngine::LogLeavingEntry(FolderListing& folder, std::vector<ActionReport>& files)
{
    EntryInfo entry;
    if (m_modes.measureSizes) folder.ReadEntryInfo(entry);
    ActionReport file;
    file.path = folder.GetFilePath();
    file.bytes = entry.bytes;
    file.withFolder = true;
    AddLogLine(FileLine(file.path));
    files.push_back(file);
}

// Moves the current entry of `parent`, a folder whose files were logged
// as `files`, and reports them with its outcome, then itself. A folder
// with a reason to stay is not moved.
void CleaningEngine::MoveWhole(FolderListing& parent, const CString& unmovable, std::vector<ActionReport>& files,
                               ActionReport& folder)
{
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
        if (m_observer) m_observer->OnAction(file);
    }
    Report(folder);
}
