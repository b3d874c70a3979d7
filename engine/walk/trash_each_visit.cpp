#include "trash_each_visit.h"

#include <memory>
#include <vector>

#include "first_match_visit.h"
#include "purge_visit.h"
#include "trash_log_visit.h"

FolderVisitor::Step TrashEachVisit::Opened(FolderListing& folder)
{
    m_context.events.FolderListed();
    return m_context.LeavesUnentered(folder) ? Step::Skip : Step::Enter;
}

FolderVisitor::Step TrashEachVisit::Visit(FolderListing& folder)
{
    const bool kept = m_context.KeptInPurge(folder, folder.Kind() == EntryKind::Folder);
    if (kept) return Step::Skip;
    if (folder.Kind() == EntryKind::File)
        PurgeFile(m_context, folder);
    else if (folder.Kind() == EntryKind::Folder && !m_context.IsGuardedFolder(folder)) {
        // What is kept stays where it is: a folder holding it is walked.
        if (HoldsKept(m_context, folder)) return Step::Enter;
        TrashSubfolder(folder);
    }
    return Step::Skip;
}

// A folder that held what is kept, and could not be opened by the time it
// was walked: what it holds stays, and the run names it as any other.
void TrashEachVisit::Unlistable(FolderListing& parent) { m_context.NoteUnlisted(parent); }

void TrashEachVisit::Broken(FolderListing& listing, FolderListing* parent)
{
    m_context.NoteBroken(listing, parent->GetFilePath());
}

// The current entry of `folder`, a subfolder of a kept build output folder.
void TrashEachVisit::TrashSubfolder(FolderListing& folder)
{
    std::vector<ActionReport> files;
    std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
    if (!listing) m_context.NoteUnlisted(folder);
    if (listing && m_context.rules.GuardKeepsFolder(folder.GetFilePath())) {
        // It stays, as its parent does; what may go inside it goes entry by entry.
        TrashEachVisit visit(m_context, m_trash);
        WalkFolder(*listing, &folder, visit);
        return;
    }
    CString unmovable = listing ? LogSubtree(m_context, *listing, folder, files) : CString(kNotAllListed);
    listing.reset();
    // After a stop it stays, and the lines of its files are answered.
    m_trash.MoveFolderWhole(folder, unmovable, files,
                            m_context.ReportOf(CleaningAction::RemoveFolder, folder.GetFilePath()));
}
