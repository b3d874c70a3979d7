// Logs every file and link at any depth of a folder going to the trash
// whole, as a purge would, and notes its size. Finds why the folder cannot
// go whole: whatever a folder that could not be listed holds would go
// unlogged, and what no run may touch (version-control records, a name
// that cannot be logged safely) would leave with it.
#pragma once

#include <vector>

#include "folder_walk.h"
#include "visit_context.h"

class TrashLogVisit : public FolderVisitor {
public:
    TrashLogVisit(const VisitContext& context, std::vector<ActionReport>& files) : m_context(context), m_files(files) {}
    // Why the folder cannot go whole; empty when it can.
    const CString& Unmovable() const { return m_unmovable; }

    bool Done() override { return m_context.Stopping(); }
    Step Opened(FolderListing& folder) override;
    Step Visit(FolderListing& folder) override;
    void Unlistable(FolderListing& parent) override;
    void Broken(FolderListing& listing, FolderListing* parent) override;
    void Ended() override;

private:
    Step VisitFile(FolderListing& folder);
    void LogLeavingEntry(FolderListing& folder);

    const VisitContext& m_context;
    std::vector<ActionReport>& m_files;
    CString m_unmovable;
};

// Why a folder whose listing was not complete stays where it is.
extern const char kNotAllListed[];

// `folder` lists the current entry of `parent`, a folder going to the
// trash whole: logs what would leave with it, and returns why it cannot
// leave whole (empty when it can).
CString LogSubtree(const VisitContext& context, FolderListing& folder, FolderListing& parent,
                   std::vector<ActionReport>& files);
