// The command line's guard over git work trees: a file that git tracks is
// never deleted, trashed or counted, and a folder that holds one stays.
// Outside build output a file goes only if git ignores it: what git shows
// as new (neither tracked nor ignored) is someone's work. With
// --ignored-only that holds inside build output folders too. Where git
// cannot be run, or fails, for a repository, nothing in it goes, and the
// listener hears once why.
//
// Repositories are found as the walk goes: the work tree that holds the
// top folder (looking upward from its real path), and every folder that
// holds a .git folder or file, a submodule or a worktree. The innermost
// repository decides for what lies in it. Each is asked once, with
// `git ls-files -z`, for every path it tracks, and once with `--others
// --ignored --exclude-standard --directory` for what it ignores; its index
// is never read here, since split and sparse indexes make a reader of
// one's own see tracked files as untracked. What git ignores is asked
// rather than what it shows as new, so that a file made after git
// answered counts as new work and stays.
//
// Paths are compared as the walk spells them: byte for byte on POSIX,
// letter case aside on Windows, and letter case aside in a repository
// whose core.ignoreCase is true (one made on Windows and copied over),
// where git takes TOOL.EXE on disk for the tool.exe it tracks. The
// folders of the chain being walked are held as lengths into one path, so
// a deep tree costs memory in proportion to its depth, not to its square.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/fs/platform_services.h"
#include "../engine/request/entry_guard.h"

enum class KeptReason {
    Tracked,             // git tracks it
    NotIgnored,          // --ignored-only: git does not ignore it
    UnlistedRepository,  // git could not say what its repository tracks
    Untracked,           // new work outside build output: git neither tracks nor ignores it
};
const int kKeptReasonCount = 4;

class GuardListener {
public:
    virtual ~GuardListener() = default;
    virtual void OnKept(const CString& path, KeptReason reason) = 0;
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder and git's reason, named at every call
    virtual void OnRepositoryFailed(const CString& folder, const std::string& reason) = 0;
};

class TrackedFiles : public EntryGuard {
public:
    struct Rules {
        bool keepTracked = true;    // off with --include-tracked
        bool keepUntracked = true;  // off with --include-untracked
        bool ignoredOnly = false;   // --ignored-only
    };

    // `top` is DIRECTORY as given; `separator` and `ignoreCase` are the
    // file system's.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the one call
    TrackedFiles(const CString& top, char separator, bool ignoreCase, Rules rules, GuardListener& listener);

    // How the walk spells the top folder (WalkWatch), heard before any
    // question: the walk's paths begin with it. Until then every file stays.
    void SetTopSpelling(const CString& spelling);
    // Where the guard first asks whether a folder holds a .git entry: the
    // walk's listing of it, which can tell without a system call. The
    // system is asked only where the answer is not Absent.
    void AskListingsFirst(std::function<Presence(const std::string&)> listed) { m_listed = std::move(listed); }

    bool KeepsFile(const CString& path, EntryPlace place) override;
    bool KeepsFolder(const CString& path) override;

private:
    struct Repository {
        std::string base;  // as the walk spells it; paths below are relative to it
        bool failed = false;
        bool ignoreCase = false;        // its core.ignoreCase: keys are folded (Fold)
        std::set<std::string> tracked;  // keys (Key) of every path git tracks
        std::set<std::string> ignored;  // of what it ignores, folders with a trailing separator
    };
    // One folder of the chain: the first `length` bytes of m_chain, and the
    // innermost repository at it (an index into m_repositories, or -1).
    struct Level {
        std::size_t length;
        int repository;
    };
    static const int kUnplaced = -2;  // a path the guard cannot place below the top: it stays

    int RepositoryOf(std::string_view folder);
    int Load(const std::string& base, const CString& ceiling);
    // Which of git's lists the rules need: what it tracks tells new work
    // from tracked files also when tracked files may go.
    bool UntrackedKept() const { return m_rules.keepUntracked && !m_rules.ignoredOnly; }
    bool AsksTracked() const { return m_rules.keepTracked || UntrackedKept(); }
    bool AsksIgnored() const { return m_rules.ignoredOnly || UntrackedKept(); }
    bool Ask(Repository& repository, const CString& ceiling, bool ignored);
    bool AskIgnoreCase(Repository& repository, const CString& ceiling);
    bool AddPaths(Repository& repository, const std::string& output, bool ignored) const;
    bool IsIgnored(const Repository& repository, const std::string& key) const;
    bool Keep(const std::string& path, KeptReason reason);
    std::string Key(const std::string& path) const;
    static std::string Fold(const std::string& path);
    std::string Relative(const Repository& repository, const std::string& path) const;
    std::string RelativeKey(const Repository& repository, const std::string& path) const;
    bool IsGitPointer(const std::string& path) const;
    bool HoldsGitEntry(const std::string& folder) const;

    CString m_top;
    char m_separator;
    bool m_ignoreCase;
    Rules m_rules;
    GuardListener& m_listener;
    std::function<Presence(const std::string&)> m_listed;
    bool m_placed = false;
    std::string m_chain;  // the deepest folder asked about so far
    std::string m_inner;  // a folder of it being entered (RepositoryOf)
    std::vector<Level> m_levels;
    std::vector<Repository> m_repositories;
    std::set<std::string> m_bases;  // keys of every repository's top
    std::set<std::string> m_kept;   // keys of every file kept so far
};
