// Build output folders in trash mode. A folder that would be removed goes
// to the trash whole, as one entry that restores as a folder; its files
// are walked first only to log their lines, since the log names every
// file that leaves. A folder kept by "keep empty folders" stays, and each
// entry inside it goes to the trash on its own, a subfolder whole.
#include "cleaning_engine.h"

void CleaningEngine::TrashBuildOutputFolder(FolderListing& parent, const CString& path)
{
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (m_options.m_bKeepEmptyFolders) {
        if (listing) TrashEachEntry(*listing);
        return;
    }
    std::vector<ActionReport> files;
    bool complete = listing && LogSubtree(*listing, files);
    listing.reset();  // no listing of the folder is open while it moves
    AddLogLine(FolderLine(path));
    if (Stopping()) return;
    ActionReport folder;
    folder.action = CleaningAction::RemoveFolder;
    folder.path = path;
    folder.buildOutputFolder = true;
    MoveWhole(parent, complete, files, folder);
}

void CleaningEngine::TrashEachEntry(FolderListing& folder)
{
    NoteFolderListed();
    while (!Stopping() && folder.FindNextEntry()) {
        if (folder.Kind() == EntryKind::File) {
            if (!folder.IsEntryInPlace()) continue;
            EntryInfo entry;
            if (m_modes.measureSizes) folder.ReadEntryInfo(entry);
            CString path = folder.GetFilePath();
            AddLogLine(FileLine(path));
            DisposeOfFile(folder, path, nullptr, entry);
        } else if (folder.Kind() == EntryKind::Folder) {
            std::vector<ActionReport> files;
            std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
            bool complete = listing && LogSubtree(*listing, files);
            listing.reset();
            if (Stopping()) return;
            ActionReport subfolder;
            subfolder.action = CleaningAction::RemoveFolder;
            subfolder.path = folder.GetFilePath();
            MoveWhole(folder, complete, files, subfolder);
        }
    }
}

// Logs every file inside `folder` at any depth, as a purge would, and
// notes its size. False when some folder inside could not be listed:
// whatever it holds would go unlogged, so the whole folder stays.
bool CleaningEngine::LogSubtree(FolderListing& folder, std::vector<ActionReport>& files)
{
    NoteFolderListed();
    bool complete = true;
    while (!Stopping() && folder.FindNextEntry()) {
        if (folder.Kind() == EntryKind::File) {
            if (!folder.IsEntryInPlace()) continue;
            EntryInfo entry;
            if (m_modes.measureSizes) folder.ReadEntryInfo(entry);
            ActionReport file;
            file.path = folder.GetFilePath();
            file.bytes = entry.bytes;
            file.withFolder = true;
            AddLogLine(FileLine(file.path));
            files.push_back(file);
        } else if (folder.Kind() == EntryKind::Folder) {
            std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
            complete = listing && LogSubtree(*listing, files) && complete;
        }
        // A link to a folder moves with its folder as the link itself.
    }
    return complete && !Stopping();
}

// Moves the current entry of `parent`, a folder whose files were logged
// as `files`, and reports them with its outcome, then itself.
void CleaningEngine::MoveWhole(FolderListing& parent, bool complete, std::vector<ActionReport>& files,
                               ActionReport& folder)
{
    if (!complete) {
        folder.ok = false;
        folder.error = "not all of it could be listed, so it stays where it is";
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
