// Files that git tracks are kept: real repositories made with the git
// command line (nested ones, a submodule, a worktree, split and sparse
// indexes, odd names), git missing or failing, --include-tracked and
// --ignored-only. A fake git on PATH only where a real one cannot be made
// to fail that way (garbage on its output, a signal).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine_run.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

std::string Git(const std::string& repo, std::vector<std::string> args)
{
    std::vector<std::string> argv = {"git",
                                     "-C",
                                     repo,
                                     "-c",
                                     "user.name=T",
                                     "-c",
                                     "user.email=t@example.invalid",
                                     "-c",
                                     "init.defaultBranch=main",
                                     "-c",
                                     "protocol.file.allow=always"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.status, 0) << "git " << args[0] << ": " << result.err;
    return result.out;
}

void Init(const TempTree& tree, const std::string& repo)
{
    tree.folder(repo);
    Git(tree.path(repo), {"init", "-q"});
}

// Commits `files` (relative to `repo`), each made first.
void Commit(const TempTree& tree, const std::string& repo, const std::vector<std::string>& files)
{
    std::vector<std::string> add = {"add", "--"};
    for (const std::string& file : files) {
        tree.file(repo + "/" + file, "tracked " + file);
        add.push_back(file);
    }
    Git(tree.path(repo), add);
    Git(tree.path(repo), {"commit", "-q", "-m", "files"});
}

// The usual working copy: a vendored library, a tracked file inside a
// build output folder, odd names, and untracked by-products.
void MakeWorkingCopy(const TempTree& tree, const std::string& repo)
{
    Init(tree, repo);
    Commit(tree, repo,
           {"third_party/Win32/vendor.lib", "Debug/tracked.dll", "bin/with blank.exe", "bin/caf\xc3\xa9.dll",
            "bin/raw\xff.lib", "src/main.cpp"});
    for (const char* product :
         {"x64/Debug/a.obj", "Debug/a.obj", "Debug/sub/b.pdb", "src/main.obj", "bin/untracked.exe"})
        tree.file(repo + "/" + product);
}

const char* const kTrackedProducts[] = {"third_party/Win32/vendor.lib", "Debug/tracked.dll", "bin/with blank.exe",
                                        "bin/caf\xc3\xa9.dll", "bin/raw\xff.lib"};
const char* const kUntrackedProducts[] = {"x64/Debug/a.obj", "Debug/a.obj", "Debug/sub/b.pdb", "src/main.obj",
                                          "bin/untracked.exe"};

ProcessResult Tarnwick(std::vector<std::string> args, std::vector<std::string> env = {})
{
    TarnwickRun run;
    run.args = std::move(args);
    run.env = std::move(env);
    return RunTarnwick(run);
}

struct ModeCase {
    const char* name;
    std::vector<std::string> flags;
    bool changes;    // false for a preview
    bool lines;      // false when quiet
    bool foldersGo;  // false when empty folders are kept
};

class TrackedModeTest : public ::testing::TestWithParam<ModeCase> {};

// In every mode the tracked by-products stay, with the build output folder
// that holds one; the untracked ones go, their folders too.
TEST_P(TrackedModeTest, TrackedFilesStayAndTheRestGoes)
{
    TempTree tree, data;
    MakeWorkingCopy(tree, "repo");
    std::vector<std::string> args = GetParam().flags;
    args.push_back(tree.path("repo"));
    ProcessResult result = Tarnwick(args, {"XDG_DATA_HOME=" + data.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* kept : kTrackedProducts) {
        EXPECT_TRUE(tree.exists(std::string("repo/") + kept)) << kept;
        EXPECT_EQ(result.out.find(kept), std::string::npos) << kept << "\n" << result.out;
    }
    for (const char* product : kUntrackedProducts) {
        EXPECT_EQ(tree.exists(std::string("repo/") + product), !GetParam().changes) << product;
        EXPECT_EQ(result.out.find(tree.path(std::string("repo/") + product)) != std::string::npos, GetParam().lines)
            << product;
    }
    EXPECT_TRUE(tree.exists("repo/Debug"));
    // The folder that holds a tracked file gets no line of its own, and no failure.
    EXPECT_EQ(result.out.find(tree.path("repo/Debug") + "\n"), std::string::npos) << result.out;
    const bool folderGoes = GetParam().foldersGo;
    EXPECT_EQ(result.out.find(tree.path("repo/x64/Debug") + "\n") != std::string::npos, folderGoes && GetParam().lines)
        << result.out;
    EXPECT_EQ(tree.exists("repo/x64/Debug"), !(GetParam().changes && folderGoes));
    EXPECT_EQ(result.err.find("cannot"), std::string::npos) << result.err;
    EXPECT_EQ(Git(tree.path("repo"), {"status", "--porcelain", "--untracked-files=no"}), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, TrackedModeTest,
                         ::testing::Values(ModeCase{"Delete", {}, true, true, true},
                                           ModeCase{"Preview", {"--dry-run"}, false, true, true},
                                           ModeCase{"Trash", {"--trash"}, true, true, true},
                                           ModeCase{"TrashKeepEmpty", {"--trash", "--keep-empty"}, true, true, false},
                                           ModeCase{"KeepEmpty", {"--keep-empty"}, true, true, false},
                                           ModeCase{"Quiet", {"-q", "--summary"}, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackedFilesTest, TheSummaryAndTheJsonCountWhatWasKept)
{
    TempTree tree;
    MakeWorkingCopy(tree, "repo");
    ProcessResult summary = Tarnwick({"--dry-run", "--summary", tree.path("repo")});
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_NE(summary.err.find("  Kept as tracked by git          5 files\n"), std::string::npos) << summary.err;
    EXPECT_NE(summary.err.find("    " + tree.path("repo/Debug/tracked.dll") + "\n"), std::string::npos) << summary.err;
    ProcessResult json = Tarnwick({"--json", tree.path("repo")});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"kept\":{\"tracked\":5,\"not_ignored\":0,\"unlisted_repository\":0,"
                            "\"recent_files\":0,\"recent_folders\":0,\"other_file_systems\":0}"),
              std::string::npos)
        << json.out;
}

TEST(TrackedFilesTest, IncludeTrackedDeletesThemToo)
{
    TempTree tree;
    MakeWorkingCopy(tree, "repo");
    ProcessResult result = Tarnwick({"--include-tracked", tree.path("repo")});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* product : kTrackedProducts) EXPECT_FALSE(tree.exists(std::string("repo/") + product)) << product;
    EXPECT_FALSE(tree.exists("repo/Debug"));
    EXPECT_TRUE(tree.exists("repo/src/main.cpp"));
}

// DIRECTORY below the top of the work tree: git is asked from there.
TEST(TrackedFilesTest, ADirectoryInsideAWorkTreeIsGuardedToo)
{
    TempTree tree;
    MakeWorkingCopy(tree, "repo");
    tree.link("shortcut", tree.path("repo/bin"));
    for (const std::string& directory : {tree.path("repo/third_party"), tree.path("shortcut")}) {
        ProcessResult result = Tarnwick({directory});
        EXPECT_EQ(result.status, 0) << result.err;
    }
    for (const char* kept : kTrackedProducts) EXPECT_TRUE(tree.exists(std::string("repo/") + kept)) << kept;
    EXPECT_FALSE(tree.exists("repo/bin/untracked.exe"));
}

// The innermost repository decides: a nested one, a submodule, a worktree
// (whose .git is a file) and a repository inside a build output folder.
TEST(TrackedFilesTest, NestedRepositoriesSubmodulesAndWorktreesEachDecide)
{
    TempTree tree;
    Init(tree, "lib");
    Commit(tree, "lib", {"Release/lib.dll"});
    Init(tree, "top");
    Commit(tree, "top", {"top.lib"});
    Git(tree.path("top"), {"submodule", "add", "-q", tree.path("lib"), "modules/lib"});
    Git(tree.path("top"), {"commit", "-q", "-m", "submodule"});
    Git(tree.path("top"), {"worktree", "add", "-q", tree.path("top/Debug/wt")});
    Init(tree, "top/nested");
    Commit(tree, "top/nested", {"Debug/inner.lib"});
    tree.file("top/Debug/wt/untracked.obj");
    tree.file("top/modules/lib/Release/built.obj");
    tree.file("top/nested/Debug/inner.obj");
    tree.file("top/nested/top.lib");  // tracked by name in the outer one only
    ProcessResult result = Tarnwick({"--summary", tree.path("top")});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* kept : {"top/top.lib", "top/Debug/wt/top.lib", "top/Debug/wt/.git", "top/modules/lib/.git",
                             "top/modules/lib/Release/lib.dll", "top/nested/Debug/inner.lib"})
        EXPECT_TRUE(tree.exists(kept)) << kept << "\n" << result.out;
    for (const char* gone : {"top/Debug/wt/untracked.obj", "top/modules/lib/Release/built.obj",
                             "top/nested/Debug/inner.obj", "top/nested/top.lib"})
        EXPECT_FALSE(tree.exists(gone)) << gone;
    EXPECT_EQ(Git(tree.path("top/Debug/wt"), {"status", "--porcelain"}), "");
    EXPECT_EQ(Git(tree.path("top"), {"submodule", "status"}).substr(0, 1), " ");
}

// Split and sparse indexes, which a reader of the index file of one's own
// would get wrong: git lists them right.
TEST(TrackedFilesTest, SplitAndSparseIndexesAreListedByGit)
{
    TempTree tree;
    Init(tree, "split");
    Commit(tree, "split", {"a/one.lib", "b/two.lib"});
    Git(tree.path("split"), {"update-index", "--split-index"});
    Commit(tree, "split", {"c/three.lib"});
    Init(tree, "sparse");
    Commit(tree, "sparse", {"in/Debug/kept.dll", "out/x.lib"});
    Git(tree.path("sparse"), {"sparse-checkout", "init", "--cone", "--sparse-index"});
    Git(tree.path("sparse"), {"sparse-checkout", "set", "in"});
    tree.file("sparse/in/Debug/gone.obj");
    for (const char* repo : {"split", "sparse"}) {
        ProcessResult result = Tarnwick({tree.path(repo)});
        EXPECT_EQ(result.status, 0) << result.err;
    }
    for (const char* kept : {"split/a/one.lib", "split/b/two.lib", "split/c/three.lib", "sparse/in/Debug/kept.dll"})
        EXPECT_TRUE(tree.exists(kept)) << kept;
    EXPECT_FALSE(tree.exists("sparse/in/Debug/gone.obj"));
}

// --ignored-only: in a work tree a by-product goes only if git ignores it,
// a build output folder only if git ignores it whole; outside, as usual.
TEST(TrackedFilesTest, IgnoredOnlyTakesWhatGitIgnores)
{
    TempTree tree;
    Init(tree, "top/repo");
    Commit(tree, "top/repo", {".gitignore", "Debug/tracked.dll"});
    tree.file("top/repo/.gitignore", "*.obj\nx64/\n");
    Git(tree.path("top/repo"), {"commit", "-q", "-am", "ignore"});
    for (const char* file : {"a.obj", "b.pdb", "Debug/c.obj", "Debug/d.pdb", "x64/Release/e.pdb", "Release/f.obj",
                             "Release/g.pdb", "lib/Release/h.obj"})
        tree.file(std::string("top/repo/") + file);
    tree.file("top/outside.pdb");
    for (const std::vector<std::string>& flags : {std::vector<std::string>{"--ignored-only"},
                                                  std::vector<std::string>{"--ignored-only", "--include-tracked"}}) {
        std::vector<std::string> args = flags;
        args.insert(args.end(), {"--summary", tree.path("top")});
        ProcessResult result = Tarnwick(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("Kept, not ignored by git"), std::string::npos) << result.err;
    }
    for (const char* kept : {"repo/b.pdb", "repo/Debug/d.pdb", "repo/Debug/tracked.dll", "repo/Release/g.pdb"})
        EXPECT_TRUE(tree.exists(std::string("top/") + kept)) << kept;
    // lib/Release holds only what git ignores: git ignores it whole.
    for (const char* gone : {"repo/a.obj", "repo/Debug/c.obj", "repo/x64/Release", "repo/Release/f.obj",
                             "repo/lib/Release", "outside.pdb"})
        EXPECT_FALSE(tree.exists(std::string("top/") + gone)) << gone;
}

// A folder holding a fake git: what a real one cannot be made to do.
std::string FakeGit(const TempTree& tree, const std::string& script)
{
    tree.file("fakegit/git", "#!/bin/sh\n" + script + "\n");
    tree.chmod("fakegit/git", 0755);
    return tree.path("fakegit");
}

struct FailureCase {
    const char* name;
    std::string script;  // a fake git; empty: no git on PATH at all
    const char* reason;
};

class GitFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Nothing in the repository goes, one message names it and the reason,
// exit 1; outside it the run goes on. --include-tracked is the way through.
TEST_P(GitFailureTest, NothingInTheRepositoryGoes)
{
    TempTree tree, tools;
    MakeWorkingCopy(tree, "top/repo");
    tree.file("top/outside.obj");
    const std::string path = GetParam().script.empty() ? tools.root() : FakeGit(tools, GetParam().script);
    ProcessResult result = Tarnwick({"--summary", tree.path("top")}, {"PATH=" + path});
    EXPECT_EQ(result.status, 1);
    for (const char* product : kUntrackedProducts)
        EXPECT_TRUE(tree.exists(std::string("top/repo/") + product)) << product;
    EXPECT_FALSE(tree.exists("top/outside.obj"));
    const std::string message = "tarnwick: cannot ask git what the repository " + tree.path("top/repo") + " holds (";
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("  Failed                          1\n"), std::string::npos) << result.err;
    ProcessResult through = Tarnwick({"--include-tracked", tree.path("top")}, {"PATH=" + path});
    EXPECT_EQ(through.status, 0) << through.err;
    EXPECT_FALSE(tree.exists("top/repo/Debug"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitFailureTest,
    ::testing::Values(FailureCase{"NoGit", "", "git could not be started: No such file or directory"},
                      FailureCase{"Refused", "echo 'fatal: detected dubious ownership' >&2; exit 128", "dubious"},
                      FailureCase{"Garbage", "printf 'src/main.obj'", "not a list of paths"},
                      FailureCase{"AbsolutePath", "printf '/etc/passwd\\0'", "not a list of paths"},
                      FailureCase{"Killed", "printf 'a\\0'; kill -9 $$", "signal 9"},
                      FailureCase{"SilentFailure", "exit 3", "exit status 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken .git of a repository is no answer from an outer one.
TEST(TrackedFilesTest, ABrokenRepositoryInsideAnotherIsNotJudgedByTheOuter)
{
    TempTree tree;
    Init(tree, "outer");
    Commit(tree, "outer", {"README"});
    tree.file("outer/inner/.git/HEAD", "garbage\n");
    tree.file("outer/inner/Debug/x.obj");
    ProcessResult result = Tarnwick({tree.path("outer")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(tree.exists("outer/inner/Debug/x.obj"));
    EXPECT_NE(result.err.find(tree.path("outer/inner")), std::string::npos) << result.err;
}

// Variables that would make git answer for another repository are not
// passed on: the folder's own repository answers.
TEST(TrackedFilesTest, GitIsAskedAboutTheFolderWhateverTheEnvironment)
{
    TempTree tree;
    MakeWorkingCopy(tree, "repo");
    Init(tree, "other");
    Commit(tree, "other", {"unrelated.txt"});
    const std::string other = tree.path("other");
    ProcessResult result = Tarnwick({tree.path("repo")}, {"GIT_DIR=" + other + "/.git", "GIT_WORK_TREE=" + other,
                                                          "GIT_INDEX_FILE=" + other + "/.git/index",
                                                          "GIT_CEILING_DIRECTORIES=" + tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* kept : kTrackedProducts) EXPECT_TRUE(tree.exists(std::string("repo/") + kept)) << kept;
    EXPECT_FALSE(tree.exists("repo/Debug/a.obj"));
}

}  // namespace
