// What only the command line asks of a run: a preview, the trash instead
// of deletion, an age limit, sizes, and how paths and the log file are
// written. The defaults are the dialog's run; the dialog sets only
// regularLogFile.
#pragma once

#include <cstdint>
#include <vector>

#include "../../framework/cstring.h"
#include "fs/platform_services.h"

class EntryGuard;

struct RunModes {
    // Logs "Would delete file %s" and "Would remove directory %s" and
    // changes nothing on disk; every deletion is taken to succeed.
    bool dryRun = false;
    // Moves each file, and each build output folder whole, to the trash;
    // trash directories are never walked (also in a preview of it).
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
    // Where the log file goes; empty for kLogFileName in the current directory.
    CString logFileName;
    // What must stay whatever the rules say (EntryGuard); null: nothing.
    EntryGuard* guard = nullptr;

    // The by-products of today's Visual Studio trees (modern_profile.h):
    // the --modern rows, and the --also kinds as bits (RuleBit).
    bool modern = false;
    unsigned alsoKinds = 0;
    // More names of build output folders, besides Debug and Release.
    std::vector<CString> outputFolders;
    // Globs on the path below the folder cleaned, or on a bare name: what
    // matches is kept, a folder never entered (path_pattern.h).
    std::vector<CString> excludes;
    // A folder holding a file named .tarnwick-keep is never entered, nor
    // the records of a git repository not named .git (a bare one).
    bool keepMarkers = false;
    // A package manager's folder (PackageFolder) is never entered, unless
    // an --also kind takes it whole; each one is named to the listeners.
    bool keepPackageFolders = false;
    // A folder on another file system than the folder cleaned is never
    // entered: named once (RunListener::OnOtherFileSystem) and kept.
    bool oneFileSystem = false;
    // The run's own output (standard output, standard error, the log
    // file), by identity: never taken, with no line.
    std::vector<FileIdentity> ownFiles;
    // How many threads delete: more than one hand each deletion to a pool
    // of that many workers once its line is logged (ParallelDeletion); one
    // deletes on the walk's own thread. A preview and the trash ignore it.
    int jobs = 1;
};
