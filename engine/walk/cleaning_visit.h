// The cleaning walk as the dialog has it: files go by their category,
// build output folders are purged (or moved to the trash) and removed,
// every other folder is walked. The folder the run starts with and every
// ordinary folder below it.
#pragma once

#include <cstdint>

#include "folder_walk.h"
#include "request/entry_guard.h"
#include "visit_context.h"

class CleaningVisit : public FolderVisitor {
public:
    // `top` is the folder cleaned, as the run was given it.
    CleaningVisit(const VisitContext& context, const CString& top) : m_context(context), m_top(top) {}
    bool Done() override { return m_context.Stopping(); }
    Step Opened(FolderListing& folder) override;
    Step Visit(FolderListing& folder) override;
    bool MadeRoom() override { return m_context.disposal.Settle(); }
    void Unlistable(FolderListing& parent) override;
    void Broken(FolderListing& listing, FolderListing* parent) override;

protected:
    const VisitContext& m_context;
    const CString& m_top;
};

// The current entry of `folder`, the file `path`: deleted when a category
// the options select takes it. `place` is where it lies, for the guard;
// `folderVisit` as for CleanBuildOutputFolder.
void CleanCategoryFile(const VisitContext& context, FolderListing& folder, const std::string& name, EntryPlace place,
                       std::uint64_t folderVisit);
