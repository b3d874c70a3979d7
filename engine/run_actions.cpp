// Each deletion and removal under the run's modes: a preview changes
// nothing, the trash takes what deletion would destroy, an age limit
// spares recent work, and an observer hears how each action ended. With
// the defaults every call here is what the dialog's run makes.
#include "cleaning_engine.h"

#include "quoted_path.h"

void CleaningEngine::SetRunModes(const RunModes& modes, CleaningObserver* observer)
{
    m_modes = modes;
    m_observer = observer;
}

CString CleaningEngine::FileLine(const CString& path) const
{
    CString line;
    const CString shown = m_modes.quotePaths ? QuotedPath(path) : path;
    line.Format(m_modes.dryRun ? "Would delete file %s" : "Deleting file %s", static_cast<const char*>(shown));
    return line;
}

CString CleaningEngine::FolderLine(const CString& path) const
{
    CString line;
    const CString shown = m_modes.quotePaths ? QuotedPath(path) : path;
    line.Format(m_modes.dryRun ? "Would remove directory %s" : "Removing directory %s",
                static_cast<const char*>(shown));
    return line;
}

// Reads the current file's size and date when the run needs them; false
// when the age limit keeps the file. A date that cannot be read keeps it
// too: what cannot be shown to be old enough is left alone.
bool CleaningEngine::OldEnough(FolderListing& folder, EntryInfo& entry)
{
    if (!m_modes.limitAge && !m_modes.measureSizes) return true;
    bool known = folder.ReadEntryInfo(entry);
    return !m_modes.limitAge || (known && entry.modified <= m_modes.modifiedAfter);
}

// A build output folder is old enough when it, and everything inside it
// at any depth, was last modified at or before the limit: last week's
// build in an old folder keeps the whole folder.
bool CleaningEngine::FolderOldEnough(FolderListing& parent)
{
    EntryInfo self;
    if (!parent.ReadEntryInfo(self) || self.modified > m_modes.modifiedAfter) return false;
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    return listing && ContentOldEnough(*listing);
}

bool CleaningEngine::ContentOldEnough(FolderListing& folder)
{
    while (folder.FindNextEntry()) {
        if (folder.Kind() == EntryKind::Dots) continue;
        // Never entered, and never removed: what it holds does not count.
        if (folder.Kind() == EntryKind::Folder && IsGuardedFolder(folder)) continue;
        EntryInfo info;
        if (!folder.ReadEntryInfo(info) || info.modified > m_modes.modifiedAfter) return false;
        if (folder.Kind() != EntryKind::Folder) continue;
        std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
        if (!listing || !ContentOldEnough(*listing)) return false;
    }
    // A listing cut short may have hidden recent work.
    return !folder.ListingBroken();
}

// The current file of `folder`, whose line has just been logged.
void CleaningEngine::DisposeOfFile(FolderListing& folder, const CString& path, const FileCategoryInfo* category,
                                   const EntryInfo& entry)
{
    // A log that can no longer be written stops the deleting at once.
    if (Stopping()) return;
    bool ok = true;
    if (m_modes.trash && !m_modes.dryRun)
        ok = folder.TrashEntry();
    else if (!m_modes.dryRun)
        ok = folder.DeleteEntryFile();
    if (m_observer == nullptr) return;
    ActionReport report;
    report.path = path;
    report.category = category;
    report.bytes = entry.bytes;
    report.ok = ok;
    if (!ok) report.error = folder.LastError();
    Report(report);
}

// The build output folder, emptied by its purge, whose line has just been
// logged. Fails, and the folder stays, when the purge left something behind.
void CleaningEngine::RemoveBuildOutputFolder(FolderListing& parent, const CString& path)
{
    if (Stopping()) return;
    bool ok = m_modes.dryRun || parent.RemoveEntryFolder();
    if (m_observer == nullptr) return;
    ActionReport report;
    report.action = CleaningAction::RemoveFolder;
    report.path = path;
    report.buildOutputFolder = true;
    report.files = m_purgedFiles;
    report.bytes = m_purgedBytes;
    report.ok = ok;
    if (!ok) report.error = parent.LastError();
    Report(report);
}

void CleaningEngine::Report(const ActionReport& report)
{
    if (report.action == CleaningAction::DeleteFile && report.category == nullptr && report.ok) {
        ++m_purgedFiles;
        m_purgedBytes += report.bytes;
    }
    if (m_observer) m_observer->OnAction(report);
}

void CleaningEngine::NoteFolderListed()
{
    if (m_observer) m_observer->OnFolderListed();
}
