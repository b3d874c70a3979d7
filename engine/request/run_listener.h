// One who hears a run's events: the dialog's host, the command line's
// reporters, a test. Every member has a default, so each listener
// overrides only what it shows.
#pragma once

#include "../../framework/cstring.h"
#include "action_report.h"
#include "profile_rule.h"
#include "unlisted_folder.h"

class RunListener {
public:
    virtual ~RunListener() = default;
    // An action and how it ended.
    virtual void OnAction(const ActionReport& report) { (void)report; }
    // A folder was opened for listing (for a progress display).
    virtual void OnFolderListed() {}
    // A folder the walk could not list; the walk goes on once every
    // listener has returned.
    virtual void OnUnlistableFolder(const UnlistedFolder& folder) { (void)folder; }
    // A folder that could not be listed, or whose listing failed part way,
    // where the run shows no message (inside a build output folder, or a
    // read error); `reason` is the system's.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path and the system's text, named at every call
    virtual void OnListingFailed(const CString& path, const CString& reason)
    {
        (void)path;
        (void)reason;
    }
    // What the age limit kept (RunModes::limitAge): a file the run would
    // otherwise have taken, or a build output folder, whole, that holds
    // recent work; modified after the limit, or of a date that could not
    // be read.
    virtual void OnKeptAsRecent(const CString& path, bool folder)
    {
        (void)path;
        (void)folder;
    }
    // A package manager's folder that the run did not enter (RunModes::keepPackageFolders).
    virtual void OnPackageFolderKept(const CString& path, PackageFolder kind)
    {
        (void)path;
        (void)kind;
    }
    // A folder on another file system than the folder cleaned, not
    // entered and kept (RunModes::oneFileSystem); once per folder.
    virtual void OnOtherFileSystem(const CString& path) { (void)path; }
    // An entry whose name this platform cannot act on (on Windows one
    // holding \ / : * ? and the like, which a Linux tree can hold): it
    // stays, and the run must not look complete.
    virtual void OnUnusableName(const CString& path) { (void)path; }
    // An IDE has the solution `name` open: its caches stay (once per name).
    virtual void OnSolutionInUse(const CString& name) { (void)name; }
    // True once the run should delete nothing more (its log can no longer
    // be written, or it was interrupted); the walk then ends as soon as it
    // can, and no line is logged after it (only one logged just before).
    // Once true, it must stay true.
    virtual bool StopRequested() const { return false; }
};
