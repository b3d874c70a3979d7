// What only the command line asks of a run: a preview, the trash instead
// of deletion, an age limit, sizes, and a report of each action's outcome.
// The dialog sets none of it; the defaults are its run, unchanged.
#pragma once

#include <cstdint>

#include "../framework/cstring.h"

struct FileCategoryInfo;
class EntryGuard;

struct RunModes {
    // Logs "Would delete file %s" and "Would remove directory %s" and
    // changes nothing on disk; every deletion is taken to succeed.
    bool dryRun = false;
    // Moves each file, and each build output folder whole, to the trash.
    bool trash = false;
    // Leaves alone every file and build output folder modified after
    // `modifiedAfter` (seconds since 1970, UTC); for a folder its newest
    // modification anywhere inside counts.
    bool limitAge = false;
    std::int64_t modifiedAfter = 0;
    // Reads each file's length just before it goes, for the report.
    bool measureSizes = false;
    // Writes paths with a control character or a double quote quoted
    // (QuotedPath) in the lines and in the message of an unlistable folder.
    bool quotePaths = false;
    // Writes the log file only as a regular file of its own: never through
    // a link, never to a pipe or a device (CFile::modeRegularOnly).
    bool regularLogFile = false;
    // Where the log file goes; empty for "Cleaning Log.txt" in the current directory.
    CString logFileName;
    // What must stay whatever the rules say (EntryGuard); null: nothing.
    EntryGuard* guard = nullptr;
};

enum class CleaningAction {
    DeleteFile,    // a "Deleting file %s" line
    RemoveFolder,  // a "Removing directory %s" line, or a subfolder moved to the trash whole
};

// One action and how it ended, reported just after it was attempted.
struct ActionReport {
    CleaningAction action = CleaningAction::DeleteFile;
    CString path;
    // A file: the category it was deleted for; null inside a build output folder.
    const FileCategoryInfo* category = nullptr;
    // A folder: true for a build output folder with its own log line;
    // false for a subfolder of a kept one that went to the trash whole.
    bool buildOutputFolder = false;
    // A file: its length when sizes are measured. A folder: what the files
    // deleted inside it held, and how many they were.
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool ok = true;
    CString error;  // the system's reason when !ok
    // A file that went to the trash inside its folder: `ok` and `error` are
    // the folder's, which is reported right after its files.
    bool withFolder = false;
};

class CleaningObserver {
public:
    virtual ~CleaningObserver() = default;
    virtual void OnAction(const ActionReport& report) = 0;
    // A folder was opened for listing (for a progress display).
    virtual void OnFolderListed() {}
    // A folder the walk could not list; its message follows.
    virtual void OnUnlistableFolder(const CString& path) { (void)path; }
    // A folder that could not be listed, or whose listing failed part way,
    // where the run shows no message (inside a build output folder, or a
    // read error); `reason` is the system's.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and the system's text, named at every call
    virtual void OnListingFailed(const CString& path, const CString& reason)
    {
        (void)path;
        (void)reason;
    }
    // True once the run should delete nothing more (its log can no longer
    // be written, or it was interrupted); the walk then ends as soon as it
    // can, and no line is logged after it (only one logged just before).
    // Once true, it must stay true.
    virtual bool StopRequested() const { return false; }
};
