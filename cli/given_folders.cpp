#include "given_folders.h"

#include <algorithm>

#include "../engine/fs/platform_file_system.h"
#include "command_line.h"
#include "console_text.h"

namespace {

struct Identity {
    bool known = false;
    std::string real;
    std::uint64_t device = 0;
};

// Whether folder `outer` takes folder `inner` (at `innerAt`, `outerAt`
// among the arguments): the same folder given earlier, or one it holds.
bool Takes(const Identity& outer, std::size_t outerAt, const Identity& inner, std::size_t innerAt)
{
    if (!outer.known || !inner.known || outerAt == innerAt) return false;
    if (SameRealPath(outer.real, inner.real)) return outerAt < innerAt;
    return outer.device == inner.device && LiesBelow(inner.real, outer.real);
}

// The argument that folder `at` folds into: the outermost that takes it,
// the first given of equals; `at` itself when none does.
std::size_t FoldedInto(const std::vector<Identity>& identities, std::size_t at)
{
    std::size_t into = at;
    for (std::size_t other = 0; other < identities.size(); ++other) {
        if (!Takes(identities[other], other, identities[at], at)) continue;
        if (into == at || identities[other].real.size() < identities[into].real.size()) into = other;
    }
    return into;
}

// The path of `inner` below `outer`, both real, with '/' between names.
std::string PathBelow(const std::string& inner, const std::string& outer)
{
    std::string below = inner.substr(outer.size() + 1);
    std::replace(below.begin(), below.end(), '\\', '/');
    return below;
}

}  // namespace

std::vector<GivenFolder> DistinctFolders(const std::vector<CString>& directories, std::FILE* err)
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
        into[i] = FoldedInto(identities, i);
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
