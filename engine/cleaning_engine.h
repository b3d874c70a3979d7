// One cleaning run: walks the chosen folder, deletes the by-products the
// options select, empties and removes Debug and Release output folders,
// and lists each deletion in the cleaning log before attempting it.
#pragma once

#include <vector>

#include "cleaning_log.h"
#include "cleaning_options.h"
#include "entry_guard.h"
#include "platform_services.h"
#include "run_modes.h"

extern const char kLogFileName[];  // "Cleaning Log.txt", in the current directory

class CleaningEngine {
public:
    CleaningEngine(CleaningOptions& options, CleaningLog& log, CleaningHost& host, FileSystem& files);

    // The whole run. Returns false when an empty directory was refused.
    // A failure to write the log file leaves as CFileException, after the
    // wait cursor has been ended.
    bool OnStartCleaning();

    void CleanFolder(CString path);
    void AddLogLine(CString line);

    // What only the command line asks of a run, and who hears of each
    // action's outcome (may be null). Never called, the run is the dialog's.
    void SetRunModes(const RunModes& modes, CleaningObserver* observer);

private:
    void CleanListing(FolderListing& folder);
    void CleanSubfolder(FolderListing& parent);
    bool IsGuardedFolder(FolderListing& folder) const;
    void PurgeFolder(FolderListing& parent);
    void PurgeListing(FolderListing& folder);
    void CleanFile(FolderListing& folder, CString path);
    bool IsBuildOutputFolder(const CString& path) const;
    void ReportUnlistable(const CString& path);
    void NoteUnlisted(FolderListing& parent);
    void NoteBroken(FolderListing& listing, const CString& path);
    void WriteLogFile();

    // Each action under the run's modes (run_actions.cpp).
    CString FileLine(const CString& path) const;
    CString FolderLine(const CString& path) const;
    bool OldEnough(FolderListing& folder, EntryInfo& entry);
    bool FolderOldEnough(FolderListing& parent);
    bool ContentOldEnough(FolderListing& folder);
    void DisposeOfFile(FolderListing& folder, const CString& path, const FileCategoryInfo* category,
                       const EntryInfo& entry);
    void RemoveBuildOutputFolder(FolderListing& parent, const CString& path);
    void Report(const ActionReport& report);
    void NoteFolderListed();
    bool Stopping() const { return m_observer != nullptr && m_observer->StopRequested(); }
    bool GuardKeepsFile(const CString& path) const { return m_modes.guard && m_modes.guard->KeepsFile(path); }
    bool GuardKeepsFolder(const CString& path) const { return m_modes.guard && m_modes.guard->KeepsFolder(path); }

    // The trash: whole folders and what their lines list (trash_walk.cpp).
    void TrashBuildOutputFolder(FolderListing& parent);
    void TrashEachEntry(FolderListing& folder, FolderListing& parent);
    CString LogSubtree(FolderListing& folder, FolderListing& parent, std::vector<ActionReport>& files);
    void LogLeavingEntry(FolderListing& folder, std::vector<ActionReport>& files);
    void MoveWhole(FolderListing& parent, const CString& unmovable, std::vector<ActionReport>& files,
                   ActionReport& folder);

    CleaningOptions& m_options;
    CleaningLog& m_log;
    CleaningHost& m_host;
    FileSystem& m_files;
    RunModes m_modes;
    CleaningObserver* m_observer = nullptr;
    // What the files deleted in the build output folder being purged held.
    std::uint64_t m_purgedFiles = 0;
    std::uint64_t m_purgedBytes = 0;
};
