// One cleaning run: walks the chosen folder, deletes the by-products the
// options select, empties and removes Debug and Release output folders,
// and lists each deletion in the cleaning log before attempting it.
//
// The run's parts: the rules decide (cleaning_rules.h), one walk lists
// (folder_walk.h), the disposal acts (disposal.h), and every outcome goes
// to the run's listeners as one stream of events (run_events.h). The
// walk's visits are the engine's own nested classes, one per way a folder
// is walked: cleaned, purged, checked for recent work, logged for the trash.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cleaning_host.h"
#include "cleaning_log.h"
#include "request/cleaning_options.h"
#include "rules/cleaning_rules.h"
#include "disposal/disposal.h"
#include "rules/folder_context.h"
#include "walk/folder_walk.h"
#include "rules/modern_profile.h"
#include "fs/platform_services.h"
#include "quoted_path.h"
#include "run_events.h"
#include "request/run_modes.h"

class CleaningEngine : private ActionSink {
public:
    CleaningEngine(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files);

    // The whole run. Returns false when an empty directory was refused.
    // A failure to write the log file leaves as CFileException, after the
    // wait cursor has been ended.
    bool OnStartCleaning();

    void CleanFolder(CString path);
    // False, and nothing is logged, once the run has stopped.
    bool AddLogLine(CString line);

    // What only the command line asks of a run, and one more listener of
    // its events (may be null). Never called, the run is the dialog's.
    void SetRunModes(const RunModes& modes, RunListener* listener);

    // Returns once every action attempted so far has been reported (a
    // parallel deletion waits for its workers): for news from outside the
    // engine that must come after them, as its line did.
    void SettleActions();

    // For each pattern of RunModes::excludes, in order: whether it matched
    // an entry the walk met.
    const std::vector<bool>& ExcludesMatched() const { return m_excludesMatched; }

private:
    class CleaningVisit;
    class PurgeVisit;
    class RecentWorkVisit;
    class TrashEachVisit;
    class TrashLogVisit;
    class KeptEntryVisit;

    // The walk (folder_walker.cpp).
    bool IsGuardedFolder(FolderListing& folder) const;
    std::unique_ptr<FolderListing> OpenSubfolder(FolderListing& parent);
    void CleanBuildOutputFolder(FolderListing& parent);
    void PurgeFolder(FolderListing& parent);
    void CleanFile(FolderListing& folder, CString path);
    void PurgeFile(FolderListing& folder);
    void ReportUnlistable(const CString& path, const CString& reason);
    void NoteUnlisted(FolderListing& parent);
    void NoteBroken(FolderListing& listing, const CString& path);
    void WriteLogFile();

    // Lines and outcomes (cleaning_run.cpp).
    CString Shown(const CString& path) const;
    CString LineFor(CleaningAction action, const CString& path) const;
    ActionReport ReportOf(CleaningAction action, CString path) const;
    void RemoveBuildOutputFolder(FolderListing& parent, const CString& path, std::uint64_t contents);
    void Report(ActionReport& report) override;
    bool StopRequested() const override;
    bool Stopping() const { return m_events.StopRequested(); }

    // The command line's profile of today's trees, and its own names and
    // exclusions (profile_walk.cpp). Never asked, the walk is as before.
    bool WalksByProfile() const { return m_profile.Active() || m_modes.keepMarkers; }
    FolderVisitor::Step EnterFolder(FolderListing& listing);
    void InheritContext(FolderContext& child, const FolderContext& parent) const;
    void LeaveFolder();
    FolderVisitor::Step VisitByProfile(FolderListing& folder);
    void VisitFileByProfile(FolderListing& folder, const CString& path, const std::string& name);
    FolderVisitor::Step VisitFolderByProfile(FolderListing& folder, const CString& path, const std::string& name);
    FolderVisitor::Step EnterAs(const CString& path, const std::string& name, ProfileRule sweep);
    void AfterSubfolder(FolderListing& parent);
    void CleanFileByRule(FolderListing& folder, const CString& path, ProfileRule rule);
    void RemoveEmptiedByRule(FolderListing& parent, ProfileRule rule, std::uint64_t contents);
    bool KeptInUse(const std::string& solution);
    bool CacheHeldOpen(FolderListing& folder, const std::string& name);
    bool IsExcluded(const CString& path) const;
    bool KeptInPurge(FolderListing& folder, bool isFolder) const;
    bool HoldsKeepMarker(FolderListing& listing) const;
    void CountGone(const ActionReport& report);
    std::uint64_t CurrentVisit() const { return m_contexts.empty() ? 0 : m_contexts.back().visit; }
    EntryPlace PlaceOfFiles() const;

    // The age limit (age_limit.cpp).
    bool OldEnough(FolderListing& folder, EntryInfo& entry);
    bool FolderOldEnough(FolderListing& parent);

    // The trash: whole folders and what their lines list (trash_walk.cpp).
    void TrashBuildOutputFolder(FolderListing& parent);
    void TrashSubfolder(FolderListing& folder);
    bool HoldsKept(FolderListing& parent) const;
    CString LogSubtree(FolderListing& folder, FolderListing& parent, std::vector<ActionReport>& files);

    CleaningOptions& m_options;
    CleaningLog& m_log;
    CleaningHost& m_host;
    FileSystem& m_files;
    RunModes m_modes;
    RunEvents m_events;
    CleaningRules m_rules;
    ModernProfile m_profile;
    // The folders the cleaning walk is in, from the top folder down, and
    // the one it has just left (profile_walk.cpp).
    std::vector<FolderContext> m_contexts;
    FolderContext m_leftContext;
    std::uint64_t m_visits = 0;
    CString m_enteringPath;  // the folder being opened, for a message
    std::string m_pendingName;
    ProfileRule m_pendingSweep = ProfileRule::None;
    std::size_t m_topPrefix = 0;  // where the path below the folder cleaned starts
    // Noted by IsExcluded, which only looks.
    mutable std::vector<bool> m_excludesMatched;
    std::vector<std::string> m_inUseNoted;
    // The purge of a build output folder kept something: the folder stays.
    bool m_purgeKept = false;
    std::unique_ptr<Disposal> m_disposal;
    // What the files reported deleted in the build output folder whose
    // report comes next held.
    std::uint64_t m_purgedFiles = 0;
    std::uint64_t m_purgedBytes = 0;
    // Which lines need their path quoted, a folder's part checked once.
    mutable QuotingCheck m_quoting;
};
