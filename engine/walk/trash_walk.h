// Build output folders in trash mode. A folder that would be removed goes
// to the trash whole, as one entry that restores as a folder; its entries
// are walked first only to log their lines, since the log names every
// file that leaves (a link that leaves with it gets its line too). A
// folder kept by "keep empty folders" stays, and each entry inside it
// goes to the trash on its own, a subfolder whole.
#pragma once

#include <cstdint>

#include "visit_context.h"

// The current entry of `parent`, a build output folder, moved by `trash`;
// `folderVisit` as for CleanBuildOutputFolder.
void TrashBuildOutputFolder(const VisitContext& context, TrashDisposal& trash, FolderListing& parent,
                            std::uint64_t folderVisit);
