// Everything inside a build output folder goes, whatever its name: each
// file with its line, each subfolder once emptied, with no line of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "folder_walk.h"
#include "visit_context.h"

class PurgeVisit : public FolderVisitor {
public:
    explicit PurgeVisit(const VisitContext& context) : m_context(context) {}
    // Something inside stayed (the profile kept it): so does the build output folder.
    bool Kept() const { return m_kept; }

    bool Done() override { return m_context.Stopping(); }
    Step Opened(FolderListing& folder) override;
    void Ended() override;
    Step Visit(FolderListing& folder) override;
    void Left(FolderListing& parent) override;
    bool MadeRoom() override { return m_context.disposal.Settle(); }
    void Unlistable(FolderListing& parent) override;
    void Broken(FolderListing& listing, FolderListing* parent) override;

private:
    bool Keeps(bool kept);

    const VisitContext& m_context;
    // Where the contents of each folder being purged began, outermost
    // first (Disposal::ActionsSoFar); and of the one left last.
    std::vector<std::uint64_t> m_contents;
    std::uint64_t m_left = 0;
    bool m_kept = false;
};

// Purges the current entry of `parent`, a build output folder; true when
// something inside it stays. One that cannot be listed is passed over in
// silence in the dialog; the command line hears of it as a failure.
bool PurgeFolder(const VisitContext& context, FolderListing& parent);
// The current entry of `folder`, a file inside a build output folder:
// logged, then disposed of whatever its name.
void PurgeFile(const VisitContext& context, FolderListing& folder);
// As above, with the entry's path made already.
void PurgeFile(const VisitContext& context, FolderListing& folder, CString path);
