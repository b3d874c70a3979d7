#include "purge_visit.h"

#include <memory>
#include <utility>

FolderVisitor::Step PurgeVisit::Opened(FolderListing& folder)
{
    m_contents.push_back(m_context.disposal.ActionsSoFar());
    m_context.events.FolderListed();
    return Keeps(m_context.LeavesUnentered(folder)) ? Step::Skip : Step::Enter;
}

void PurgeVisit::Ended()
{
    m_left = m_contents.back();
    m_contents.pop_back();
}

FolderVisitor::Step PurgeVisit::Visit(FolderListing& folder)
{
    switch (folder.Kind()) {
    case EntryKind::File: {
        // Made once for the file's question, its line and its report.
        CString path = folder.GetFilePath();
        if (!Keeps(m_context.KeptInPurge(path, false) || m_context.IsOwnOutput(folder)))
            PurgeFile(m_context, folder, std::move(path));
        break;
    }
    case EntryKind::Folder:
        if (m_context.IsGuardedFolder(folder)) return Step::Skip;
        return Keeps(m_context.KeptInPurge(folder, true)) ? Step::Skip : Step::Enter;
    case EntryKind::Unusable: m_context.ReportUnusableName(folder); break;
    case EntryKind::Dots:
    case EntryKind::Link:
    case EntryKind::Ignored: break;
    }
    return Step::Skip;
}

// A subfolder is emptied and removed; only the outer build output folder
// gets a line of its own.
void PurgeVisit::Left(FolderListing& parent)
{
    // One that holds something the guard keeps stays, as its folder does.
    if (m_context.Stopping() || m_context.rules.GuardKeepsFolder(parent.GetFilePath())) return;
    m_context.disposal.RemoveEmptiedFolder(parent, m_left);
}

void PurgeVisit::Unlistable(FolderListing& parent)
{
    m_left = m_context.disposal.ActionsSoFar();  // nothing of it was disposed of
    m_context.NoteUnlisted(parent);
}

void PurgeVisit::Broken(FolderListing& listing, FolderListing* parent)
{
    m_context.NoteBroken(listing, parent->GetFilePath());
}

// What the profile keeps stays, and so does the build output folder.
bool PurgeVisit::Keeps(bool kept)
{
    if (kept) m_kept = true;
    return kept;
}

bool PurgeFolder(const VisitContext& context, FolderListing& parent)
{
    std::unique_ptr<FolderListing> listing = context.OpenSubfolder(parent);
    if (!listing) {
        context.NoteUnlisted(parent);
        return false;
    }
    PurgeVisit visit(context);
    WalkFolder(*listing, &parent, visit);
    return visit.Kept();
}

void PurgeFile(const VisitContext& context, FolderListing& folder) { PurgeFile(context, folder, folder.GetFilePath()); }

void PurgeFile(const VisitContext& context, FolderListing& folder, CString path)
{
    if (!folder.IsEntryInPlace() || context.IsOwnOutput(folder)) return;
    ActionReport report = context.ReportOf(CleaningAction::RemoveFile, std::move(path));
    if (context.rules.GuardKeepsFile(report.path, EntryPlace::BuildOutput)) return;
    EntryInfo entry;
    if (context.rules.MeasuresSizes() && !context.disposal.MeasuresFiles(folder)) folder.ReadEntryInfo(entry);
    report.bytes = entry.bytes;
    report.modified = entry.modified;
    // A log that can no longer be written stops the deleting at once.
    if (context.lines.WriteLine(CleaningAction::RemoveFile, report.path))
        context.disposal.DisposeOfFile(folder, std::move(report));
}
