#include "given_folders.h"

#include "command_line.h"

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

}  // namespace

std::vector<GivenFolder> DistinctFolders(const std::vector<CString>& directories, std::FILE* err)
{
    std::vector<Identity> identities(directories.size());
    for (std::size_t i = 0; i < directories.size(); ++i) {
        Identity& identity = identities[i];
        identity.known = RealFolder(directories[i], identity.real, identity.device);
    }
    std::vector<GivenFolder> folders;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        const std::size_t into = FoldedInto(identities, i);
        if (into == i) {
            folders.push_back(GivenFolder{directories[i], {}, {}});
            continue;
        }
        const std::string shown = ShownArgument(directories[i]);
        const std::string outer = ShownArgument(directories[into]);
        if (SameRealPath(identities[i].real, identities[into].real))
            std::fprintf(err, TARNWICK_COMMAND ": %s is the same folder as %s: cleaned once\n", shown.c_str(),
                         outer.c_str());
        else
            std::fprintf(err, TARNWICK_COMMAND ": %s lies inside %s: cleaned with it\n", shown.c_str(), outer.c_str());
    }
    return folders;
}
