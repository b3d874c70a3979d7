#include "cleaning_engine.h"

#include "quoted_path.h"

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
    NoteFolderListed();
    while (!Stopping() && folder.FindNextEntry()) {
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
        // With an age limit a folder that holds recent work stays whole.
        if (m_modes.limitAge && !FolderOldEnough(parent)) return;
        if (m_modes.trash && !m_modes.dryRun) {
            TrashBuildOutputFolder(parent, path);
            return;
        }
        m_purgedFiles = m_purgedBytes = 0;
        PurgeFolder(parent);
        if (m_options.m_bKeepEmptyFolders) return;
        AddLogLine(FolderLine(path));
        RemoveBuildOutputFolder(parent, path);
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
    NoteFolderListed();
    while (!Stopping() && folder.FindNextEntry()) {
        switch (folder.Kind()) {
        case EntryKind::File: {
            if (!folder.IsEntryInPlace()) break;
            EntryInfo entry;
            if (m_modes.measureSizes) folder.ReadEntryInfo(entry);
            CString path = folder.GetFilePath();
            AddLogLine(FileLine(path));
            DisposeOfFile(folder, path, nullptr, entry);
            break;
        }
        case EntryKind::Folder:
            // Emptied and removed whatever its name; only the outer build
            // output folder gets a line of its own.
            PurgeFolder(folder);
            if (!m_modes.dryRun && !Stopping()) folder.RemoveEntryFolder();
            break;
        case EntryKind::Dots:
        case EntryKind::Ignored:
            break;
        }
    }
}

void CleaningEngine::ReportUnlistable(const CString& path)
{
    if (m_observer) m_observer->OnUnlistableFolder(path);
    CString message;
    message.Format("Error! Probably the directory\n\n%s\n\n does not exist.",
                   static_cast<const char*>(m_modes.quotePaths ? QuotedPath(path) : path));
    m_host.ShowMessage(message, kMessageError);
}
