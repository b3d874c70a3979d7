#include "cleaning_engine.h"

#include "cleaning_rules.h"
#include "quoted_path.h"

// Each level of the walk holds its listing and no path of its own: the
// paths of a deep tree would otherwise fill memory with the square of its
// depth. A path is asked of the listing whenever a line or a test needs it.

// Paths go by value through the walk: each call holds its own copy.
void CleaningEngine::CleanFolder(CString path)  // NOLINT(performance-unnecessary-value-param)
{
    std::unique_ptr<FolderListing> listing = m_files.OpenFolder(path);
    if (!listing) {
        ReportUnlistable(path);
        return;
    }
    CleanListing(*listing);
    if (listing->ListingBroken()) NoteBroken(*listing, path);
}

void CleaningEngine::CleanListing(FolderListing& folder)
{
    NoteFolderListed();
    while (!Stopping() && folder.FindNextEntry()) {
        switch (folder.Kind()) {
        case EntryKind::File: CleanFile(folder, folder.GetFilePath()); break;
        case EntryKind::Folder:
            if (!IsGuardedFolder(folder)) CleanSubfolder(folder);
            break;
        case EntryKind::Dots:
        case EntryKind::Link:
        case EntryKind::Ignored: break;
        }
    }
}

void CleaningEngine::CleanSubfolder(FolderListing& parent)
{
    if (IsBuildOutputFolder(parent.GetFilePath())) {
        // With an age limit a folder that holds recent work stays whole.
        if (m_modes.limitAge && !FolderOldEnough(parent)) return;
        if (m_modes.trash && !m_modes.dryRun) {
            TrashBuildOutputFolder(parent);
            return;
        }
        m_purgedFiles = m_purgedBytes = 0;
        PurgeFolder(parent);
        if (m_options.m_bKeepEmptyFolders) return;
        CString path = parent.GetFilePath();
        // Holding something that stays, the folder stays too: no line, no attempt.
        if (GuardKeepsFolder(path)) return;
        AddLogLine(FolderLine(path));
        RemoveBuildOutputFolder(parent, path);
        return;
    }
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) {
        ReportUnlistable(parent.GetFilePath());
        return;
    }
    CleanListing(*listing);
    if (listing->ListingBroken()) NoteBroken(*listing, parent.GetFilePath());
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
    if (m_options.m_bCleanRelease && upper.Right(8) == CString(separator) + "RELEASE") return true;
    return m_options.m_bCleanDebug && upper.Right(6) == CString(separator) + "DEBUG";
}

// The current entry of `folder`, a subfolder, is one that no run enters,
// classifies, purges or removes: a version-control system's records, and
// in trash mode a trash directory. Inside a build output folder it stays,
// and so does the build output folder, like any folder still holding
// something.
bool CleaningEngine::IsGuardedFolder(FolderListing& folder) const
{
    CString path = folder.GetFilePath();
    const char* name = path;
    for (const char* c = name; *c; ++c)
        if (*c == m_files.Separator()) name = c + 1;
    return IsVersionControlFolder(name, m_files.NamesIgnoreCase()) || (m_modes.trash && folder.IsTrashFolder());
}

void CleaningEngine::PurgeFolder(FolderListing& parent)
{
    // A build output folder that cannot be listed is passed over in silence
    // in the dialog; the command line hears of it as a failure.
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) {
        NoteUnlisted(parent);
        return;
    }
    PurgeListing(*listing);
    if (listing->ListingBroken()) NoteBroken(*listing, parent.GetFilePath());
}

void CleaningEngine::PurgeListing(FolderListing& folder)
{
    NoteFolderListed();
    while (!Stopping() && folder.FindNextEntry()) {
        switch (folder.Kind()) {
        case EntryKind::File: {
            if (!folder.IsEntryInPlace()) break;
            CString path = folder.GetFilePath();
            if (GuardKeepsFile(path)) break;
            EntryInfo entry;
            if (m_modes.measureSizes) folder.ReadEntryInfo(entry);
            AddLogLine(FileLine(path));
            DisposeOfFile(folder, path, nullptr, entry);
            break;
        }
        case EntryKind::Folder:
            if (IsGuardedFolder(folder)) break;
            // Emptied and removed whatever its name; only the outer build
            // output folder gets a line of its own.
            PurgeFolder(folder);
            if (!m_modes.dryRun && !Stopping() && !GuardKeepsFolder(folder.GetFilePath())) folder.RemoveEntryFolder();
            break;
        case EntryKind::Dots:
        case EntryKind::Link:
        case EntryKind::Ignored: break;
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

// The current entry of `parent`, a subfolder that could not be opened for
// listing where no message box is shown for it.
void CleaningEngine::NoteUnlisted(FolderListing& parent)
{
    if (m_observer) m_observer->OnListingFailed(parent.GetFilePath(), parent.LastError());
}

// `listing`, of the folder `path`, ended on a read error before it had
// shown every entry: what it left out stays, and the command line hears why.
void CleaningEngine::NoteBroken(FolderListing& listing, const CString& path)
{
    if (m_observer) m_observer->OnListingFailed(path, listing.LastError());
}
