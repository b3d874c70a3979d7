// Decisions about names that hold whatever the run's options say.
#pragma once

#include "../framework/cstring.h"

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
