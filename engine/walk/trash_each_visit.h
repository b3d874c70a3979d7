// The entries of a build output folder that stays in trash mode: files
// one by one, subfolders whole, what is kept where it is.
#pragma once

#include "folder_walk.h"
#include "visit_context.h"

class TrashEachVisit : public FolderVisitor {
public:
    TrashEachVisit(const VisitContext& context, TrashDisposal& trash) : m_context(context), m_trash(trash) {}
    bool Done() override { return m_context.Stopping(); }
    Step Opened(FolderListing& folder) override;
    Step Visit(FolderListing& folder) override;
    void Unlistable(FolderListing& parent) override;
    void Broken(FolderListing& listing, FolderListing* parent) override;

private:
    void TrashSubfolder(FolderListing& folder);

    const VisitContext& m_context;
    TrashDisposal& m_trash;
};
