// The run's decisions, made on names, switches and dates alone: which
// files belong to a category that is switched on, which folders are build
// output folders, which are never entered, and what is old enough to go.
// Nothing here touches the file system.
#pragma once

#include <cstdint>
#include <string_view>

#include "../../framework/cstring.h"
#include "request/cleaning_options.h"
#include "request/entry_guard.h"
#include "file_category.h"
#include "fs/platform_services.h"
#include "request/run_modes.h"

class CleaningRules {
public:
    // The options are read at each decision: the run fills them in after
    // the rules are made.
    CleaningRules(const CleaningOptions& options, const RunModes& modes, char separator, bool ignoreCase);

    // The category a file's name (or path) ends in, when its switch is on;
    // otherwise null.
    const FileCategoryInfo* CategoryToClean(const std::string& name) const;
    // A folder named Release or Debug, in any letter case, whose switch is
    // on. Names like Releases or Debug.bak are ordinary folders.
    // So is a folder of a name given with --output-folder.
    bool IsBuildOutputFolder(const CString& path) const;
    // A folder no run enters, classifies, purges or removes, by its name:
    // a version-control system's records.
    bool IsNeverEnteredByName(const std::string& name) const;
    // Whether trash directories are left alone too (the platform tells them).
    bool LeavesTrashAlone() const { return m_modes.trash; }
    bool KeepsEmptyFolders() const { return m_options.m_bKeepEmptyFolders != 0; }
    // What the run's guard keeps whatever the other rules say (entry_guard.h).
    bool GuardKeepsFile(const CString& path, EntryPlace place) const
    {
        return m_modes.guard && m_modes.guard->KeepsFile(path, place);
    }
    bool GuardKeepsFolder(const CString& path) const { return m_modes.guard && m_modes.guard->KeepsFolder(path); }

    // The age limit: an entry whose date is known and not after it.
    bool LimitsAge() const { return m_modes.limitAge; }
    bool OldEnough(const EntryInfo& info) const { return info.modified <= m_modes.modifiedAfter; }
    // Whether an entry's size and date are read before it goes.
    bool MeasuresSizes() const { return m_modes.measureSizes; }

private:
    bool IsNamedOutputFolder(const CString& path) const;
    bool EndsInOutputName(const CString& path, std::string_view upper) const;

    const CleaningOptions& m_options;
    const RunModes& m_modes;
    char m_separator;
    bool m_ignoreCase;
};

// Whether a folder called `name` holds a version-control system's own
// records (.git, .hg, .svn, .bzr, _darcs, .jj, CVS). Their insides carry
// the names of the branches and folders they track, such as
// refs/heads/release or store/data/debug, which would read as build
// output folders; no run ever enters them. Exact names, or in any letter
// case where the file system ignores it.
bool IsVersionControlFolder(const char* name, bool ignoreCase);

// Whether some folder along `path` (a folder the user named) is one of
// those, `path` itself included. `separators` are the characters that end
// a name in a path ("/" on POSIX, "\\/" on Windows).
bool IsInVersionControlFolder(const char* path, const char* separators, bool ignoreCase);
