// What a visit may use, built once by the run for each folder it cleans:
// what was asked (the modes, the rules, the profile), who acts (the
// disposal), where the lines and the news go, and what the walk notes as
// it goes. The questions that several visits ask are its members; every
// visit holds the context const, as fts(3)'s callers hold their options.
#pragma once

#include <cstdint>
#include <memory>

#include "disposal/disposal.h"
#include "fs/platform_services.h"
#include "line_writer.h"
#include "output_folder_tally.h"
#include "request/run_modes.h"
#include "rules/cleaning_rules.h"
#include "rules/modern_profile.h"
#include "run_events.h"
#include "walk_notes.h"

struct VisitContext {
    const RunModes& modes;
    const CleaningRules& rules;
    const ModernProfile& profile;
    Disposal& disposal;
    LineWriter& lines;
    const RunEvents& events;
    WalkNotes& notes;
    OutputFolderTally& tally;
    char separator;
    bool namesIgnoreCase;

    bool Stopping() const { return events.StopRequested(); }
    // The command line's profile of today's trees, its own names and
    // exclusions, and its package folders: the walk that looks at each
    // folder before acting in it. Without it, the dialog's walk.
    bool WalksByProfile() const { return profile.Active() || modes.keepPackageFolders; }
    ActionReport ReportOf(CleaningAction action, CString path) const;
    // The report of the build output folder `path`, with its own line;
    // `folderVisit` as for CleanBuildOutputFolder.
    ActionReport OutputFolderReport(CString path, std::uint64_t folderVisit) const;

    // The current entry of `parent`, a subfolder, opened for listing: tried
    // once more when the disposal's work still going held folders open.
    std::unique_ptr<FolderListing> OpenSubfolder(FolderListing& parent) const;
    bool IsGuardedFolder(FolderListing& folder) const;
    bool IsExcluded(const CString& path) const;
    // Whether the current entry of `folder` is excluded; its path is made
    // only when there are patterns to match it with.
    bool IsExcludedEntry(FolderListing& folder) const
    {
        return !modes.excludes.empty() && IsExcluded(folder.GetFilePath());
    }
    bool KeptInPurge(FolderListing& folder, bool isFolder) const;
    // As above, for the entry at `path`, made already.
    bool KeptInPurge(const CString& path, bool isFolder) const;
    bool KeepsUnentered(FolderListing& listing) const;
    bool LeavesUnentered(FolderListing& listing) const;
    bool IsOwnOutput(FolderListing& folder) const;
    bool OldEnough(FolderListing& folder, EntryInfo& entry) const;

    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and the system's text, named at every call
    void ReportUnlistable(const CString& path, const CString& reason) const;
    void NoteUnlisted(FolderListing& parent) const;
    void ReportUnusableName(FolderListing& folder) const;
    void NoteBroken(FolderListing& listing, const CString& path) const;

private:
    bool HoldsKeepMarker(FolderListing& listing) const;
};
