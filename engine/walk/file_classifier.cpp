#include "run/cleaning_engine.h"

#include <utility>

// Paths go by value through the walk: each call holds its own copy.
void CleaningEngine::CleanFile(FolderListing& folder, CString path)  // NOLINT(performance-unnecessary-value-param)
{
    const FileCategoryInfo* info = m_rules.CategoryToClean(path);
    if (info == nullptr) return;
    if (!folder.IsEntryInPlace() || m_rules.GuardKeepsFile(path)) return;
    EntryInfo entry;
    if (!OldEnough(folder, entry)) {
        m_events.KeptAsRecent(path, false);
        return;
    }
    ActionReport report = ReportOf(CleaningAction::RemoveFile, path);
    report.category = info;
    report.folderVisit = CurrentVisit();
    report.bytes = entry.bytes;
    report.modified = entry.modified;
    // A refused deletion keeps its line: the log lists attempts. A log that
    // can no longer be written stops the deleting at once; a line logged
    // as it stopped is answered by the disposal.
    if (AddLogLine(LineFor(CleaningAction::RemoveFile, path))) m_disposal->DisposeOfFile(folder, std::move(report));
}
