#include "cleaning_engine.h"

void CleaningEngine::CleanFolder(CString path)
{
    std::unique_ptr<FolderListing> listing = m_files.OpenFolder(path);
    if (!listing) {
        ReportUnlistable(path);
        return;
    }
    CleanListing(*listing);
}

void CleaningEngine::CleanListing(FolderListing& folder)
{
    while (folder.FindNextEntry()) {
        switch (folder.Kind()) {
        case EntryKind::File:
            CleanFile(folder, folder.GetFilePath());
            break;
        case EntryKind::Folder:
            CleanSubfolder(folder, folder.GetFilePath());
            break;
        case EntryKind::Dots:
        case EntryKind::Ignored:
            break;
        }
    }
}

void CleaningEngine::CleanSubfolder(FolderListing& parent, const CString& path)
{
    if (IsBuildOutputFolder(path)) {
        PurgeFolder(parent);
        if (m_options.m_bKeepEmptyFolders) return;
        CString line;
        line.Format("Removing directory %s", static_cast<const char*>(path));
        AddLogLine(line);
        // Fails, and the folder stays, when the purge left something behind.
        parent.RemoveEntryFolder();
        return;
    }
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) {
        ReportUnlistable(path);
        return;
    }
    CleanListing(*listing);
}

// A subfolder named Release or Debug, in any letter case, whose switch is
// on. Names like Releases or Debug.bak are ordinary folders. With both
// switches off every subfolder is walked, so the file categories still
// apply in the whole tree.
bool CleaningEngine::IsBuildOutputFolder(const CString& path) const
{
    CString upper = path;
    upper.MakeUpper();
    const char separator[2] = {m_files.Separator(), '\0'};
    if (m_options.m_bCleanRelease && upper.Right(8) == CString(separator) + "RELEASE")
        return true;
    return m_options.m_bCleanDebug && upper.Right(6) == CString(separator) + "DEBUG";
}

void CleaningEngine::PurgeFolder(FolderListing& parent)
{
    // A build output folder that cannot be listed is passed over in silence.
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (listing) PurgeListing(*listing);
}

void CleaningEngine::PurgeListing(FolderListing& folder)
{
    while (folder.FindNextEntry()) {
        switch (folder.Kind()) {
        case EntryKind::File: {
            if (!folder.IsEntryInPlace()) break;
            CString line;
            line.Format("Deleting file %s", static_cast<const char*>(folder.GetFilePath()));
            AddLogLine(line);
            folder.DeleteEntryFile();
            break;
        }
        case EntryKind::Folder:
            // Emptied and removed whatever its name; only the outer build
            // output folder gets a line of its own.
            PurgeFolder(folder);
            folder.RemoveEntryFolder();
            break;
        case EntryKind::Dots:
        case EntryKind::Ignored:
            break;
        }
    }
}

void CleaningEngine::ReportUnlistable(const CString& path)
{
    CString message;
    message.Format("Error! Probably the directory\n\n%s\n\n does not exist.",
                   static_cast<const char*>(path));
    m_host.ShowMessage(message, kMessageError);
}
