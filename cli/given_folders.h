// The DIRECTORY arguments of one run, each folder once. A folder given
// again in another spelling (a link to it, "./a" beside "a"), or lying
// inside another given folder, is cleaned once, by the outer one: the
// walk of that one takes it anyway, and a second walk would list its
// deletions twice in a preview and count them twice in a summary. One
// that the outer one's walk would never reach (behind a .tarnwick-keep, a
// package folder, another file system, an --exclude) is cleaned on its
// own, as it would be given alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../framework/cstring.h"

// What keeps a walk from reaching a folder below the one it cleans.
struct WalkLimits {
    bool crossFileSystems = false;  // --cross-file-systems
    bool vcpkgTakenWhole = false;   // --also vcpkg: its folder goes whole, with all inside
    std::vector<CString> excludes;  // --exclude, as typed
};

struct GivenFolder {
    CString path;                        // as given
    std::vector<CString> excludes;       // the --exclude patterns, as the walk below it matches them
    std::vector<std::size_t> excludeOf;  // for each, its place among the patterns as typed
    // The paths below it, '/' between names, of the given folders that lie
    // inside it and were folded into it: a path pattern of --exclude is
    // matched from each of them too, as their own runs would have.
    std::vector<std::string> nested;
};

// Each of `directories` once, in the order given. One that is an earlier
// one again (by its real path), or lies inside another (by its real path,
// on the same file system: the walk of the outer one would not enter
// another), is left out, and `err` says once into which it was folded.
// One whose real path cannot be found is kept: the run's own checks name it.
// One the outer one's walk would not reach, as `limits` say, is kept too.
// An outer folder notes the paths of those folded into it (`nested`).
std::vector<GivenFolder> DistinctFolders(const std::vector<CString>& directories, std::FILE* err,
                                         const WalkLimits& limits = {});

// Where `path` really lies, every link resolved, and the file system it is
// on; false when that cannot be found (it does not exist, say).
// given_folders_posix.cpp and given_folders_win32.cpp each provide it.
bool RealFolder(const CString& path, std::string& real, std::uint64_t& device);
// Whether `inner`, a real path, lies below `outer` (in the system's letter case rules).
bool LiesBelow(const std::string& inner, const std::string& outer);
// Whether two real paths name the same folder.
bool SameRealPath(const std::string& a, const std::string& b);
