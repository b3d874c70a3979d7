#include "trash_walk.h"

#include <memory>
#include <vector>

#include "first_match_visit.h"
#include "trash_each_visit.h"
#include "trash_log_visit.h"

void TrashBuildOutputFolder(const VisitContext& context, TrashDisposal& trash, FolderListing& parent,
                            std::uint64_t folderVisit)
{
    // A folder holding what is kept stays, and the rest goes entry by entry.
    const bool holdsKept = HoldsKept(context, parent);
    std::unique_ptr<FolderListing> listing = parent.OpenSubfolder();
    if (!listing) context.NoteUnlisted(parent);
    // A folder that holds something that stays cannot go whole: it stays,
    // and what may go inside it goes entry by entry.
    if (context.rules.KeepsEmptyFolders() || holdsKept || context.rules.GuardKeepsFolder(parent.GetFilePath())) {
        TrashEachVisit visit(context, trash);
        if (listing) WalkFolder(*listing, &parent, visit);
        return;
    }
    std::vector<ActionReport> files;
    CString unmovable = listing ? LogSubtree(context, *listing, parent, files) : CString(kNotAllListed);
    listing.reset();  // no listing of the folder is open while it moves
    const ActionReport folder = context.OutputFolderReport(parent.GetFilePath(), folderVisit);
    // Every file line logged above gets its answer, also when a stop came
    // while they were logged or keeps the folder's own line from the log.
    if (!context.lines.WriteLine(CleaningAction::RemoveFolder, folder.path)) {
        trash.LeaveAfterStop(files);
        return;
    }
    trash.MoveFolderWhole(parent, unmovable, files, folder);
}
