#include "build_output_folder.h"

#include "first_match_visit.h"
#include "purge_visit.h"
#include "trash_walk.h"

namespace {
// A build output folder is old enough when it, and everything inside it
// at any depth, was last modified at or before the limit: last week's
// build in an old folder keeps the whole folder.
bool FolderOldEnough(const VisitContext& context, FolderListing& parent)
{
    EntryInfo self;
    if (!parent.ReadEntryInfo(self) || !context.rules.OldEnough(self)) return false;
    auto recent = [&context](FolderListing& folder) {
        EntryInfo info;
        return !folder.ReadEntryInfo(info) || !context.rules.OldEnough(info);
    };
    // A listing cut short may have hidden recent work.
    FirstMatchVisit visit(context, recent, FirstMatchVisit::Unlisted::Matches);
    return !HoldsMatch(parent, visit);
}
}  // namespace

void CleanBuildOutputFolder(const VisitContext& context, FolderListing& parent, std::uint64_t folderVisit)
{
    // With an age limit a folder that holds recent work stays whole.
    if (context.rules.LimitsAge() && !FolderOldEnough(context, parent)) {
        context.events.KeptAsRecent(parent.GetFilePath(), true);
        return;
    }
    if (TrashDisposal* trash = context.disposal.AsTrash()) {
        TrashBuildOutputFolder(context, *trash, parent, folderVisit);
        return;
    }
    const std::uint64_t contents = context.disposal.ActionsSoFar();
    const bool kept = PurgeFolder(context, parent);
    if (context.rules.KeepsEmptyFolders()) return;
    CString path = parent.GetFilePath();
    // Holding something that stays, the folder stays too: no line, no
    // attempt. What went from it is counted with no folder's report.
    if (kept || context.rules.GuardKeepsFolder(path)) {
        context.disposal.Settle();
        context.tally.Forget();
        return;
    }
    if (context.lines.WriteLine(CleaningAction::RemoveFolder, path))
        context.disposal.RemoveFolder(parent, context.OutputFolderReport(path, folderVisit), contents);
}
