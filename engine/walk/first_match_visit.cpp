#include "first_match_visit.h"

#include <utility>

FirstMatchVisit::FirstMatchVisit(const VisitContext& context, Test entry, Unlisted unlisted, Test opened)
    : m_context(context), m_entry(std::move(entry)), m_unlisted(unlisted), m_opened(std::move(opened))
{
}

FolderVisitor::Step FirstMatchVisit::Opened(FolderListing& folder)
{
    if (m_opened) m_found = m_found || m_opened(folder);
    return m_found ? Step::Skip : Step::Enter;
}

FolderVisitor::Step FirstMatchVisit::Visit(FolderListing& folder)
{
    // Never entered, and never removed: what it holds does not count.
    const bool isFolder = folder.Kind() == EntryKind::Folder;
    if (isFolder && m_context.IsGuardedFolder(folder)) return Step::Skip;
    if (m_entry(folder)) m_found = true;
    return isFolder && !m_found ? Step::Enter : Step::Skip;
}

bool HoldsMatch(FolderListing& parent, FirstMatchVisit& visit)
{
    std::unique_ptr<FolderListing> listing = visit.Context().OpenSubfolder(parent);
    if (!listing) return visit.UnlistedMatches();
    WalkFolder(*listing, &parent, visit);
    return visit.Found();
}

bool HoldsKept(const VisitContext& context, FolderListing& parent)
{
    // The dialog's run keeps nothing inside a build output folder.
    const RunModes& modes = context.modes;
    if (!context.WalksByProfile() && !modes.keepMarkers && !modes.oneFileSystem && modes.ownFiles.empty()) return false;
    auto kept = [&context](FolderListing& folder) {
        const bool isFolder = folder.Kind() == EntryKind::Folder;
        if ((isFolder || folder.Kind() == EntryKind::File) && context.KeptInPurge(folder, isFolder)) return true;
        return folder.Kind() == EntryKind::File && context.IsOwnOutput(folder);
    };
    auto unentered = [&context](FolderListing& folder) { return context.KeepsUnentered(folder); };
    // What could not be listed keeps the folder anyway (TrashLogVisit).
    FirstMatchVisit visit(context, kept, FirstMatchVisit::Unlisted::Passes, unentered);
    return HoldsMatch(parent, visit);
}
