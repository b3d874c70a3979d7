// git, run for the command line's tracked-file guard, and the facts about
// folders that finding the right repository takes. git_command_posix.cpp
// and git_command_win32.cpp each provide the calls, git_command.cpp the
// variables dropped.
//
// git runs with no shell, its arguments as a vector, standard input empty,
// no pager and no prompt, and without the environment variables that would
// make it answer for another repository than the folder asked about
// (GIT_DIR, GIT_WORK_TREE, GIT_INDEX_FILE...). Its search for a repository
// is stopped just above the work tree the guard found, so a broken .git
// there is a failure, never an answer from an outer repository.
//
// The git run is the one named (--git, else TARNWICK_GIT), or the one
// found in the absolute folders of PATH (on Windows then where Git for
// Windows and Visual Studio install it): never one found through a
// relative entry, which would run a git planted in the tree being cleaned.
// Its answer has a time limit, and a stop signal ends it: git runs in a
// process group (a job on Windows) of its own, which is ended whole.
#pragma once

#include <string>
#include <vector>

#include "../framework/cstring.h"

// Which git runs, and how long it may take to answer.
struct GitSettings {
    CString program;               // named by the user; empty: looked up
    unsigned timeoutSeconds = 60;  // --git-timeout
};

struct GitAnswer {
    bool ok = false;
    std::string output;  // all of git's standard output when ok
    std::string reason;  // why not: git's own first line of complaint, or how it ended
};

class GitCommand {
public:
    // Variables that point git at another repository, index or work tree
    // than the folder it runs in, or change how it finds one, or make it
    // prompt: removed from its environment.
    static const char* const kDroppedVariables[16];

    // Before the first Run; the defaults otherwise.
    static void Configure(const GitSettings& settings);
    static const GitSettings& Settings();
    // Why a repository cannot be asked when no git was named or found:
    // where it was looked for, and how to name one.
    static std::string NotFoundReason();
    // Why git's answer was given up when the time limit passed.
    static std::string TimedOutReason();
    // A repository git did not answer for in time is not asked again in
    // this process: the run after the question keeps it at once, as the
    // preview said, instead of waiting out the limit a second time.
    static bool GaveUpOn(const CString& folder);
    static void GiveUp(const CString& folder);

    // Runs `git -C folder ARGS` with discovery stopped at `ceiling` (the
    // real path of the folder above the work tree; empty: no stop).
    // A stop signal, or the time limit, ends git and its answer is no
    // answer.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder and its ceiling, named at the one call
    static GitAnswer Run(const CString& folder, const CString& ceiling, const std::vector<std::string>& args);

    // Whether `folder` holds an entry named .git (a folder, or the file of a
    // worktree or submodule): the top of a git work tree.
    static bool HoldsGitEntry(const CString& folder);
    // The real path of the nearest folder, `folder` itself or one above it,
    // that holds .git; empty when there is none.
    static CString EnclosingWorkTree(const CString& folder);
    // The real path of the folder that holds `folder`.
    static CString RealParent(const CString& folder);
    // A path as git writes it (relative, '/' between names, UTF-8 on
    // Windows) in the system's spelling; false when the system's names
    // cannot spell it (on Windows a character outside the ANSI code page).
    static bool PathFromGit(const std::string& gitPath, std::string& path);
};
