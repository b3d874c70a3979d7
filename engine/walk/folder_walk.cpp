#include "folder_walk.h"

void WalkFolder(FolderListing& folder, FolderListing* parent, FolderVisitor& visitor)
{
    if (visitor.Opened(folder) == FolderVisitor::Step::Skip) {
        visitor.Ended();
        return;
    }
    while (!visitor.Done() && folder.FindNextEntry()) {
        const EntryKind kind = folder.Kind();
        if (kind == EntryKind::Dots) continue;
        if (visitor.Visit(folder) != FolderVisitor::Step::Enter || kind != EntryKind::Folder) continue;
        {
            // A walk holds at most one listing of a folder's subfolders at a time.
            std::unique_ptr<FolderListing> listing = folder.OpenSubfolder();
            if (!listing && visitor.MadeRoom()) listing = folder.OpenSubfolder();
            if (listing)
                WalkFolder(*listing, &folder, visitor);
            else
                visitor.Unlistable(folder);
        }
        visitor.Left(folder);
    }
    if (folder.ListingBroken()) visitor.Broken(folder, parent);
    visitor.Ended();
}
