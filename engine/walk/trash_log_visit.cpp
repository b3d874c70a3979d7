#include "trash_log_visit.h"

const char kNotAllListed[] = "not all of it could be listed, so it stays where it is";

namespace {
const char kHoldsKept[] = "it holds what is kept (a file no flag takes, an excluded path, a .tarnwick-keep), "
                          "so it stays where it is";
}  // namespace

FolderVisitor::Step TrashLogVisit::Opened(FolderListing& folder)
{
    m_context.events.FolderListed();
    if (!m_context.KeepsUnentered(folder)) return Step::Enter;
    m_unmovable = kHoldsKept;
    return Step::Skip;
}

FolderVisitor::Step TrashLogVisit::Visit(FolderListing& folder)
{
    if (m_context.KeptInPurge(folder, folder.Kind() == EntryKind::Folder)) {
        m_unmovable = kHoldsKept;
        return Step::Skip;
    }
    switch (folder.Kind()) {
    case EntryKind::File:
    case EntryKind::Link: return VisitFile(folder);
    case EntryKind::Folder:
        if (!m_context.IsGuardedFolder(folder)) return Step::Enter;
        m_unmovable = "it holds a folder that is never cleaned, so it stays where it is";
        break;
    case EntryKind::Unusable:
        m_context.ReportUnusableName(folder);
        m_unmovable = "it holds a name that cannot be used on Windows, so it stays where it is";
        break;
    case EntryKind::Ignored:
        m_unmovable = "it holds a name that cannot be logged safely, so it stays where it is";
        break;
    case EntryKind::Dots: break;
    }
    return Step::Skip;
}

// The current entry of `folder`, a file or a link.
FolderVisitor::Step TrashLogVisit::VisitFile(FolderListing& folder)
{
    // A guard that learns only here of something that stays (a repository
    // found inside) keeps the whole folder.
    if (m_context.IsOwnOutput(folder) || m_context.rules.GuardKeepsFile(folder.GetFilePath(), EntryPlace::BuildOutput))
        m_unmovable = "it holds a file that stays, so it stays where it is";
    else
        LogLeavingEntry(folder);  // whatever the name leads to, the entry itself moves: a link goes as the link
    return Step::Skip;
}

void TrashLogVisit::Unlistable(FolderListing& parent)
{
    m_context.NoteUnlisted(parent);
    m_unmovable = kNotAllListed;
}

void TrashLogVisit::Broken(FolderListing& listing, FolderListing* parent)
{
    m_context.NoteBroken(listing, parent->GetFilePath());
    m_unmovable = kNotAllListed;
}

void TrashLogVisit::Ended()
{
    if (m_context.Stopping()) m_unmovable = "the run was stopped";
}

void TrashLogVisit::LogLeavingEntry(FolderListing& folder)
{
    ActionReport file = m_context.ReportOf(CleaningAction::RemoveFile, folder.GetFilePath());
    EntryInfo entry;
    if (m_context.rules.MeasuresSizes()) folder.ReadEntryInfo(entry);
    file.bytes = entry.bytes;
    file.modified = entry.modified;
    file.withFolder = true;
    // A line a stop kept from the log has no answer to wait for.
    if (m_context.lines.WriteLine(CleaningAction::RemoveFile, file.path)) m_files.push_back(file);
}

CString LogSubtree(const VisitContext& context, FolderListing& folder, FolderListing& parent,
                   std::vector<ActionReport>& files)
{
    TrashLogVisit visit(context, files);
    WalkFolder(folder, &parent, visit);
    return visit.Unmovable();
}
