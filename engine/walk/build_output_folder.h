// A Debug or Release output folder (or one named by the run) met by the
// cleaning walk: kept whole when it holds recent work, else purged and
// removed, or in trash mode moved to the trash whole.
#pragma once

#include <cstdint>

#include "visit_context.h"

// The current entry of `parent`, a build output folder; `folderVisit` is
// the walk's number of `parent`'s folder when the walk counts what left
// it (0 otherwise).
void CleanBuildOutputFolder(const VisitContext& context, FolderListing& parent, std::uint64_t folderVisit);
