// The engine's one listing loop: a depth-first walk over an open listing,
// in the shape of fts(3). The visitor decides for each entry whether the
// walk enters it, hears of folders it could not open or list to the end,
// and gets a visit after each entered folder's contents.
//
// Each level of the walk holds its listing and no path of its own: the
// paths of a deep tree would otherwise fill memory with the square of its
// depth. A path is asked of the listing whenever a line or a test needs it.
#pragma once

#include "fs/platform_services.h"

class FolderVisitor {
public:
    enum class Step { Skip, Enter };

    virtual ~FolderVisitor() = default;
    // Checked before each entry is read: true ends the walk at every level.
    virtual bool Done() = 0;
    // `folder` was opened and its entries come next, unless the visitor
    // skips it: then its listing ends at once (Ended, then Left).
    virtual Step Opened(FolderListing& folder)
    {
        (void)folder;
        return Step::Enter;
    }
    // The current entry of `folder`, never "." or "..". Only a subfolder
    // (EntryKind::Folder) is entered, and only when asked to.
    virtual Step Visit(FolderListing& folder) = 0;
    // The current entry of `folder`, a subfolder to enter, could not be
    // opened: true when descriptors were let go of since, for one more try.
    virtual bool MadeRoom() { return false; }
    // The current entry of `parent`, a subfolder to enter, could not be opened.
    virtual void Unlistable(FolderListing& parent) = 0;
    // After an entered subfolder, the current entry of `parent`: its
    // listing is closed again (also when it could not be opened).
    virtual void Left(FolderListing& parent) { (void)parent; }
    // `listing` ended on a read error before it showed every entry;
    // `parent` is null for the listing the walk started with.
    virtual void Broken(FolderListing& listing, FolderListing* parent) = 0;
    // A listing's entries are over (after Broken, when it broke).
    virtual void Ended() {}
};

// Walks `folder`, the listing of the current entry of `parent` (null when
// it is the folder the run started with), and every folder the visitor
// enters below it.
void WalkFolder(FolderListing& folder, FolderListing* parent, FolderVisitor& visitor);
