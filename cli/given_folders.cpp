#include "given_folders.h"

#include <algorithm>

#include "../engine/fs/platform_file_system.h"
#include "../engine/rules/modern_profile.h"
#include "../engine/rules/path_pattern.h"
#include "command_line.h"
#include "console_text.h"

namespace {

struct Identity {
    bool known = false;
    std::string real;
    std::uint64_t device = 0;
};

// The path of `inner` below `outer`, both real, with '/' between names.
std::string PathBelow(const std::string& inner, const std::string& outer)
{
    std::string below = inner.substr(outer.size() + 1);
    std::replace(below.begin(), below.end(), '\\', '/');
    return below;
}

#ifdef _WIN32
const bool kNamesIgnoreCase = true;
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
#else
const bool kNamesIgnoreCase = false;
bool IsSeparator(char c) { return c == '/'; }
#endif

// Whether `folder`, real, lies at or below `outer` as the pattern says
// (a bare name, a path below the folder cleaned, or an absolute path).
bool Excluded(const std::string& folder, const std::string& outer, const WalkLimits& limits)
{
    const std::string below = PathBelow(folder, outer);
    for (const CString& typed : limits.excludes) {
        std::string pattern = typed.str();
        std::string root = outer;
        for (std::string* path : {&pattern, &root})
            for (char& c : *path)
                if (IsSeparator(c)) c = '/';
        // An absolute pattern inside the folder cleaned is the path below it.
        if (pattern.compare(0, root.size() + 1, root + "/") == 0) pattern.erase(0, root.size() + 1);
        if (MatchesPathPattern(pattern, below, kNamesIgnoreCase)) return true;
    }
    return false;
}

// Whether a walk enters folders of other file systems: with
// --cross-file-systems on POSIX; never on Windows, where a volume mounted
// in a folder is a reparse point the walk does not follow.
bool EntersOtherFileSystems(const WalkLimits& limits)
{
#ifdef _WIN32
    (void)limits;
    return false;
#else
    return limits.crossFileSystems;
#endif
}

// Whether the walk of `outer` reaches and enters `inner`, which lies below
// it on the same file system: neither `outer` nor a folder on the way
// (`inner` too) holds .tarnwick-keep, lies on another file system or
// matches an --exclude, and none between them is a package folder. Each
// is looked at as the walk would.
bool Reaches(const Identity& outer, const Identity& inner, const WalkLimits& limits)
{
    if (HoldsNoFolder(outer.real, ".tarnwick-keep")) return false;
    for (std::size_t at = outer.real.size() + 1; at <= inner.real.size(); ++at) {
        if (at < inner.real.size() && !IsSeparator(inner.real[at])) continue;
        const std::string folder = inner.real.substr(0, at);
        if (Excluded(folder, outer.real, limits)) return false;
        std::size_t name = folder.size();
        while (name > 0 && !IsSeparator(folder[name - 1])) --name;
        const PackageFolder package = ModernProfile::PackageFolderNamed(folder.substr(name));
        // A package folder given itself is named by the outer walk, once.
        const bool kept = package == PackageFolder::NodeModules ||
                          (package == PackageFolder::Vcpkg && !limits.vcpkgTakenWhole);
        if (kept && at < inner.real.size()) return false;
        if (HoldsNoFolder(folder, ".tarnwick-keep")) return false;
        Identity between;
        if (!EntersOtherFileSystems(limits) && RealFolder(CString(folder.c_str()), between.real, between.device) &&
            between.device != outer.device)
            return false;
    }
    return true;
}

// Whether folder `outer` takes folder `inner` (at `innerAt`, `outerAt`
// among the arguments): the same folder given earlier, or one it holds
// that its walk reaches.
bool Takes(const Identity& outer, std::size_t outerAt, const Identity& inner, std::size_t innerAt,
           const WalkLimits& limits)
{
    if (!outer.known || !inner.known || outerAt == innerAt) return false;
    if (SameRealPath(outer.real, inner.real)) return outerAt < innerAt;
    return (outer.device == inner.device || EntersOtherFileSystems(limits)) && LiesBelow(inner.real, outer.real) &&
           Reaches(outer, inner, limits);
}

// The argument that folder `at` folds into: the outermost that takes it,
// the first given of equals; `at` itself when none does.
std::size_t FoldedInto(const std::vector<Identity>& identities, std::size_t at, const WalkLimits& limits)
{
    std::size_t into = at;
    for (std::size_t other = 0; other < identities.size(); ++other) {
        if (!Takes(identities[other], other, identities[at], at, limits)) continue;
        if (into == at || identities[other].real.size() < identities[into].real.size()) into = other;
    }
    return into;
}

}  // namespace

std::vector<GivenFolder> DistinctFolders(const std::vector<CString>& directories, std::FILE* err,
                                         const WalkLimits& limits)
{
    std::vector<Identity> identities(directories.size());
    for (std::size_t i = 0; i < directories.size(); ++i) {
        Identity& identity = identities[i];
        identity.known = RealFolder(directories[i], identity.real, identity.device);
    }
    std::vector<std::size_t> into(directories.size());
    std::vector<std::size_t> kept(directories.size());  // for each kept argument, its folder
    std::vector<GivenFolder> folders;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        into[i] = FoldedInto(identities, i, limits);
        if (into[i] != i) continue;
        kept[i] = folders.size();
        folders.push_back(GivenFolder{directories[i], {}, {}, {}});
    }
    for (std::size_t i = 0; i < directories.size(); ++i) {
        if (into[i] == i) continue;
        const std::string shown = ShownArgument(directories[i]);
        const std::string outer = ShownArgument(directories[into[i]]);
        const Identity& inner = identities[i];
        const Identity& container = identities[into[i]];
        if (SameRealPath(inner.real, container.real)) {
            PrintText(err, TARNWICK_COMMAND ": %s is the same folder as %s: cleaned once\n", shown.c_str(),
                      outer.c_str());
            continue;
        }
        PrintText(err, TARNWICK_COMMAND ": %s lies inside %s: cleaned with it\n", shown.c_str(), outer.c_str());
        folders[kept[into[i]]].nested.push_back(PathBelow(inner.real, container.real));
    }
    // The walk never enters such a folder; given as DIRECTORY, the run
    // would otherwise do nothing there without a word.
    for (std::size_t i = 0; i < directories.size(); ++i)
        if (into[i] == i && identities[i].known && HoldsNoFolder(identities[i].real, ".tarnwick-keep"))
            PrintText(err, TARNWICK_COMMAND ": not entering %s: it holds .tarnwick-keep\n",
                      ShownArgument(directories[i]).c_str());
    return folders;
}
