#include "tracked_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "../framework/byte_search.h"

#include "git_command.h"

namespace {

const char* const kFsmonitorOff[] = {"-c", "core.fsmonitor=false", "ls-files", "-z"};
// Whether the repository compares names without letter case; unset is false.
const char* const kIgnoreCase[] = {"config", "--get", "--type=bool", "--default=false", "core.ignorecase"};

// Whether `set` holds a key that begins with `prefix`.
bool HoldsUnder(const std::set<std::string>& set, const std::string& prefix)
{
    auto it = set.lower_bound(prefix);
    return it != set.end() && it->compare(0, prefix.size(), prefix) == 0;
}

// A relative path as git lists it: names that are neither empty, "." nor
// "..", between single slashes; a folder may end in one.
bool IsListedPath(const std::string& path)
{
    if (path.empty() || path[0] == '/') return false;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
}

// How many bytes `a` and `b` begin with alike: eight at a time, as a walk
// asks it for every folder it enters, of paths that share most of their bytes.
std::size_t CommonLength(std::string_view a, std::string_view b)
{
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= most; at += sizeof(std::uint64_t)) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + at, sizeof x);
        std::memcpy(&y, b.data() + at, sizeof y);
        if (x != y) break;
    }
    while (at < most && a[at] == b[at]) ++at;
    return at;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the one call
TrackedFiles::TrackedFiles(const CString& top, char separator, bool ignoreCase, Rules rules, GuardListener& listener)
    : m_top(top), m_separator(separator), m_ignoreCase(ignoreCase), m_rules(rules), m_listener(listener)
{
}

bool TrackedFiles::KeepsFile(const CString& path, EntryPlace place)
{
    const std::string& file = path.str();
    const std::size_t cut = LastIndexOf(file, m_separator);
    if (cut == std::string::npos) return false;
    const int index = RepositoryOf(std::string_view(file).substr(0, cut));
    if (index == kUnplaced) return Keep(file, KeptReason::UnlistedRepository);
    if (index < 0) return false;
    const Repository& repository = m_repositories[static_cast<std::size_t>(index)];
    if (repository.failed) return Keep(file, KeptReason::UnlistedRepository);
    // A worktree's or submodule's pointer to its records.
    if (IsGitPointer(file)) {
        m_kept.insert(Key(file));
        return true;
    }
    const std::string key = RelativeKey(repository, file);
    const bool tracked = repository.tracked.count(key) != 0;
    if (m_rules.keepTracked && tracked) return Keep(file, KeptReason::Tracked);
    if (m_rules.ignoredOnly && !IsIgnored(repository, key)) return Keep(file, KeptReason::NotIgnored);
    // Among the sources only what git ignores is a by-product; in build
    // output everything untracked is.
    if (UntrackedKept() && !tracked && place == EntryPlace::Sources && !IsIgnored(repository, key))
        return Keep(file, KeptReason::Untracked);
    return false;
}

bool TrackedFiles::KeepsFolder(const CString& path)
{
    const std::string& folder = path.str();
    const int index = RepositoryOf(folder);
    if (index == kUnplaced) return true;
    // Something kept in it, or a repository's top (whose records stay).
    if (!m_kept.empty() || !m_bases.empty()) {
        const std::string key = Key(folder);
        const std::string inside = key + m_separator;
        if (HoldsUnder(m_kept, inside) || m_bases.count(key) != 0 || HoldsUnder(m_bases, inside)) return true;
    }
    if (index < 0) return false;
    const Repository& repository = m_repositories[static_cast<std::size_t>(index)];
    if (repository.failed) return true;
    const std::string relative = RelativeKey(repository, folder);
    // A tracked entry of that name (a submodule) or tracked files inside.
    if (m_rules.keepTracked &&
        (repository.tracked.count(relative) != 0 || HoldsUnder(repository.tracked, relative + m_separator)))
        return true;
    // A folder goes whole only when git ignores it whole.
    return m_rules.ignoredOnly && !IsIgnored(repository, relative + m_separator);
}

// The innermost repository that holds `folder`: its index, -1 for none.
int TrackedFiles::RepositoryOf(std::string_view folder)
{
    if (!m_placed || m_chain.empty()) return kUnplaced;
    // The folder asked about last, as for each of its files in turn.
    if (folder == m_chain) return m_levels.back().repository;
    // Every folder asked about lies below the top, spelled as the walk spells it.
    const std::size_t topLength = m_levels[0].length;
    if (folder.size() < topLength || folder.compare(0, topLength, m_chain, 0, topLength) != 0) return kUnplaced;
    if (folder.size() > topLength && folder[topLength] != m_separator && m_chain[topLength - 1] != m_separator)
        return kUnplaced;
    // Leave the folders of the chain that `folder` is not in.
    const std::size_t common = CommonLength(folder, m_chain);
    while (m_levels.size() > 1) {
        const std::size_t length = m_levels.back().length;
        if (length <= common && (folder.size() == length || folder[length] == m_separator)) break;
        m_levels.pop_back();
    }
    m_chain.assign(folder.data(), folder.size());
    // Enter the ones below, each looked at once for a .git of its own.
    for (std::size_t at = m_levels.back().length; at < folder.size();) {
        std::size_t next = folder.find(m_separator, at + 1);
        if (next == std::string::npos) next = folder.size();
        // Made in the same room for each folder entered.
        m_inner.assign(folder.data(), next);
        int repository = m_levels.back().repository;
        if (HoldsGitEntry(m_inner)) repository = Load(m_inner, GitCommand::RealParent(m_inner.c_str()));
        m_levels.push_back({next, repository});
        at = next;
    }
    return m_levels.back().repository;
}

// Then the work tree that holds the top folder, if any, looking upward
// from its real path.
void TrackedFiles::SetTopSpelling(const CString& spelling)
{
    if (m_placed) return;
    m_placed = true;
    m_chain = spelling.str();
    int repository = -1;
    const CString workTree = GitCommand::EnclosingWorkTree(m_top);
    if (!workTree.IsEmpty()) repository = Load(m_chain, GitCommand::RealParent(workTree));
    m_levels.push_back({m_chain.size(), repository});
}

int TrackedFiles::Load(const std::string& base, const CString& ceiling)
{
    Repository repository;
    repository.base = base;
    m_bases.insert(Key(base));
    if ((AsksTracked() && !Ask(repository, ceiling, false)) || (AsksIgnored() && !Ask(repository, ceiling, true)) ||
        (AsksTracked() && !m_ignoreCase && !AskIgnoreCase(repository, ceiling))) {
        repository.failed = true;
        repository.tracked.clear();
        repository.ignored.clear();
    }
    m_repositories.push_back(std::move(repository));
    return static_cast<int>(m_repositories.size()) - 1;
}

// One listing of git's for `repository`; false, told to the listener, when
// git did not give one.
bool TrackedFiles::Ask(Repository& repository, const CString& ceiling, bool ignored)
{
    std::vector<std::string> args(std::begin(kFsmonitorOff), std::end(kFsmonitorOff));
    if (ignored) args.insert(args.end(), {"--others", "--ignored", "--exclude-standard", "--directory"});
    GitAnswer answer = GitCommand::Run(repository.base.c_str(), ceiling, args);
    if (answer.ok && !AddPaths(repository, answer.output, ignored)) {
        answer.ok = false;
        answer.reason = "git's answer is not a list of paths";
    }
    if (!answer.ok) m_listener.OnRepositoryFailed(repository.base.c_str(), answer.reason);
    return answer.ok;
}

// Whether git compares the repository's names without letter case, as it
// does for one made where the file system ignores case: then TOOL.EXE on
// disk is the tool.exe it tracks, and every key of the repository is
// folded. Only the tracked names need it (git lists what it ignores as
// the disk spells it); a file system that ignores case folds them all
// already.
bool TrackedFiles::AskIgnoreCase(Repository& repository, const CString& ceiling)
{
    const std::vector<std::string> args(std::begin(kIgnoreCase), std::end(kIgnoreCase));
    GitAnswer answer = GitCommand::Run(repository.base.c_str(), ceiling, args);
    if (answer.ok && answer.output != "true\n" && answer.output != "false\n") {
        answer.ok = false;
        answer.reason = "git's answer to core.ignorecase is neither true nor false";
    }
    if (!answer.ok) {
        m_listener.OnRepositoryFailed(repository.base.c_str(), answer.reason);
        return false;
    }
    repository.ignoreCase = answer.output == "true\n";
    if (!repository.ignoreCase) return true;
    for (std::set<std::string>* keys : {&repository.tracked, &repository.ignored}) {
        std::set<std::string> folded;
        for (const std::string& key : *keys) folded.insert(Fold(key));
        keys->swap(folded);
    }
    return true;
}

// The NUL-separated paths of `output`, as keys; false for anything else.
bool TrackedFiles::AddPaths(Repository& repository, const std::string& output, bool ignored) const
{
    if (!output.empty() && output.back() != '\0') return false;
    std::set<std::string>& into = ignored ? repository.ignored : repository.tracked;
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = output.find('\0', start);
        const std::string listed = output.substr(start, end - start);
        start = end + 1;
        if (!IsListedPath(listed) || (!ignored && listed.back() == '/')) return false;
        std::string path;
        if (GitCommand::PathFromGit(listed, path)) {
            into.insert(Key(path));
        } else if (!ignored) {
            // A name the system cannot spell is never met by the walk; the
            // folders that lead to it still hold a tracked file.
            into.insert(Key(path.empty() ? std::string("?") : path + m_separator + "?"));
        }
    }
    return true;
}

// Whether `key` (a folder's with a trailing separator) lies in what git
// ignores: listed itself, or inside a folder listed whole.
bool TrackedFiles::IsIgnored(const Repository& repository, const std::string& key) const
{
    if (repository.ignored.count(key) != 0) return true;
    for (std::size_t at = key.find(m_separator); at != std::string::npos; at = key.find(m_separator, at + 1))
        if (repository.ignored.count(key.substr(0, at + 1)) != 0) return true;
    return false;
}

bool TrackedFiles::Keep(const std::string& path, KeptReason reason)
{
    m_kept.insert(Key(path));
    m_listener.OnKept(path.c_str(), reason);
    return true;
}

std::string TrackedFiles::Key(const std::string& path) const { return m_ignoreCase ? Fold(path) : path; }

// Letters as git folds them where it ignores case: ASCII only on POSIX.
std::string TrackedFiles::Fold(const std::string& path)
{
    CString folded(path.c_str());
    folded.MakeUpper();
    return folded.str();
}

std::string TrackedFiles::Relative(const Repository& repository, const std::string& path) const
{
    std::size_t skip = repository.base.size();
    if (skip < path.size() && path[skip] == m_separator) ++skip;
    return path.substr(skip);
}

// The key of `path`, below `repository`, in that repository's sets.
std::string TrackedFiles::RelativeKey(const Repository& repository, const std::string& path) const
{
    const std::string relative = Relative(repository, path);
    return m_ignoreCase || repository.ignoreCase ? Fold(relative) : relative;
}

// A folder whose listing holds no .git has none; any other is asked of
// the system as the top's work tree is.
bool TrackedFiles::HoldsGitEntry(const std::string& folder) const
{
    if (m_listed && m_listed(folder) == Presence::Absent) return false;
    return GitCommand::HoldsGitEntry(folder.c_str());
}

bool TrackedFiles::IsGitPointer(const std::string& path) const
{
    const std::string name = Key(path.substr(path.rfind(m_separator) + 1));
    return name == (m_ignoreCase ? ".GIT" : ".git");
}
