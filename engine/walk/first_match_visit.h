// Looks inside a folder for the first entry that matches, at any depth,
// and stops there: recent work that keeps a build output folder whole, or
// something the profile keeps, so that a folder cannot go whole. Folders
// the context guards are neither asked about nor entered.
#pragma once

#include <functional>

#include "folder_walk.h"
#include "visit_context.h"

class FirstMatchVisit : public FolderVisitor {
public:
    using Test = std::function<bool(FolderListing&)>;
    // What a folder that could not be listed, or not to the end, counts as.
    enum class Unlisted { Matches, Passes };

    // `entry` asks about the current entry of a listing; `opened`, when
    // given, about each folder as it is opened, before its entries.
    FirstMatchVisit(const VisitContext& context, Test entry, Unlisted unlisted, Test opened = Test());
    bool Found() const { return m_found; }
    const VisitContext& Context() const { return m_context; }
    bool UnlistedMatches() const { return m_unlisted == Unlisted::Matches; }

    bool Done() override { return m_found; }
    Step Opened(FolderListing& folder) override;
    Step Visit(FolderListing& folder) override;
    bool MadeRoom() override { return m_context.disposal.Settle(); }
    void Unlistable(FolderListing&) override { m_found = m_found || UnlistedMatches(); }
    void Broken(FolderListing&, FolderListing*) override { m_found = m_found || UnlistedMatches(); }

private:
    const VisitContext& m_context;
    Test m_entry;
    Unlisted m_unlisted;
    Test m_opened;
    bool m_found = false;
};

// Whether the current entry of `parent`, a folder, holds an entry that
// `visit` matches; false when it cannot be opened.
bool HoldsMatch(FolderListing& parent, FirstMatchVisit& visit);
// Whether the current entry of `parent`, a folder, holds something the
// run keeps (what the profile keeps, a .tarnwick-keep, another file
// system, the run's own output): then it cannot go whole.
bool HoldsKept(const VisitContext& context, FolderListing& parent);
