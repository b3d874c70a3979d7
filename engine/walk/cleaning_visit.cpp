#include "cleaning_visit.h"

#include <utility>

#include "build_output_folder.h"

FolderVisitor::Step CleaningVisit::Opened(FolderListing& folder)
{
    m_context.events.FolderListed();
    return m_context.LeavesUnentered(folder) ? Step::Skip : Step::Enter;
}

FolderVisitor::Step CleaningVisit::Visit(FolderListing& folder)
{
    switch (folder.Kind()) {
    case EntryKind::File: CleanCategoryFile(m_context, folder, folder.EntryName(), EntryPlace::Sources, 0); break;
    case EntryKind::Folder:
        if (m_context.IsGuardedFolder(folder)) break;
        if (!m_context.rules.IsBuildOutputFolder(folder.GetFilePath())) return Step::Enter;
        CleanBuildOutputFolder(m_context, folder, 0);
        break;
    case EntryKind::Unusable: m_context.ReportUnusableName(folder); break;
    case EntryKind::Dots:
    case EntryKind::Link:
    case EntryKind::Ignored: break;
    }
    return Step::Skip;
}

void CleaningVisit::Unlistable(FolderListing& parent)
{
    m_context.ReportUnlistable(parent.GetFilePath(), parent.LastError());
}

void CleaningVisit::Broken(FolderListing& listing, FolderListing* parent)
{
    m_context.NoteBroken(listing, parent ? parent->GetFilePath() : m_top);
}

// Decided on the name first: the path is made only for a file that the
// options take.
void CleanCategoryFile(const VisitContext& context, FolderListing& folder, const std::string& name, EntryPlace place,
                       std::uint64_t folderVisit)
{
    const FileCategoryInfo* info = context.rules.CategoryToClean(name);
    if (info == nullptr) return;
    if (!folder.IsEntryInPlace() || context.IsOwnOutput(folder)) return;
    CString path = folder.GetFilePath();
    if (context.rules.GuardKeepsFile(path, place)) return;
    EntryInfo entry;
    if (!context.OldEnough(folder, entry)) {
        context.events.KeptAsRecent(path, false);
        return;
    }
    ActionReport report = context.ReportOf(CleaningAction::RemoveFile, std::move(path));
    report.category = info;
    report.folderVisit = folderVisit;
    report.bytes = entry.bytes;
    report.modified = entry.modified;
    // A refused deletion keeps its line: the log lists attempts. A log that
    // can no longer be written stops the deleting at once; a line logged
    // as it stopped is answered by the disposal.
    if (context.lines.WriteLine(CleaningAction::RemoveFile, report.path))
        context.disposal.DisposeOfFile(folder, std::move(report));
}
