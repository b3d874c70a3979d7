// Files that git tracks are kept, and new work outside build output:
// real repositories made with the git command line (nested ones, a
// submodule, a worktree, split and sparse indexes, odd names, real
// .gitignore files, core.ignoreCase), git missing or failing,
// --include-tracked, --include-untracked and --ignored-only. A fake git on PATH only where a real one cannot be made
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
// build output folder, odd names, untracked by-products (ignored by git,
// or in build output folders), and new work git neither tracks nor ignores.
void MakeWorkingCopy(const TempTree& tree, const std::string& repo)
{
    Init(tree, repo);
    Commit(tree, repo,
           {"third_party/Win32/vendor.lib", "Debug/tracked.dll", "bin/with blank.exe", "bin/caf\xc3\xa9.dll",
            "bin/raw\xff.lib", "src/main.cpp"});
    tree.file(repo + "/.gitignore", "*.obj\n");
    Git(tree.path(repo), {"add", ".gitignore"});
    Git(tree.path(repo), {"commit", "-q", "-m", "ignore"});
    for (const char* product : {"x64/Debug/a.obj", "Debug/a.obj", "Debug/sub/b.pdb", "src/main.obj",
                                "bin/untracked.exe", "assets/levels/e2m1.map", "new.lib"})
        tree.file(repo + "/" + product);
}

const char* const kTrackedProducts[] = {"third_party/Win32/vendor.lib", "Debug/tracked.dll", "bin/with blank.exe",
                                        "bin/caf\xc3\xa9.dll", "bin/raw\xff.lib"};
const char* const kUntrackedProducts[] = {"x64/Debug/a.obj", "Debug/a.obj", "Debug/sub/b.pdb", "src/main.obj"};
const char* const kNewWork[] = {"bin/untracked.exe", "assets/levels/e2m1.map", "new.lib"};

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
// that holds one, and so does new work; the by-products git ignores and
// what else lies in build output folders go, their folders too.
TEST_P(TrackedModeTest, TrackedFilesStayAndTheRestGoes)
{
    TempTree tree, data;
    MakeWorkingCopy(tree, "repo");
    std::vector<std::string> args = GetParam().flags;
    args.push_back(tree.path("repo"));
    ProcessResult result = Tarnwick(args, {"XDG_DATA_HOME=" + data.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<const char*> stays(std::begin(kTrackedProducts), std::end(kTrackedProducts));
    stays.insert(stays.end(), std::begin(kNewWork), std::end(kNewWork));
    for (const char* kept : stays) {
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
    EXPECT_NE(summary.err.find("  Kept as new work git does not ignore: 3 files\n"), std::string::npos) << summary.err;
    for (const char* kept : kNewWork)
        EXPECT_NE(summary.err.find("    " + tree.path(std::string("repo/") + kept) + "\n"), std::string::npos) << kept;
    ProcessResult json = Tarnwick({"--json", tree.path("repo")});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"kept\":{\"tracked\":5,\"not_ignored\":0,\"untracked\":3,\"unlisted_repository\":0,"
                            "\"recent_files\":0,\"recent_folders\":0,\"other_file_systems\":0,\"package_folders\":0}"),
              std::string::npos)
        << json.out;
}

// A repository as its user has it: a real .gitignore, new work that git
// shows as `??`, a by-product it ignores, a build output folder and a
// vendored library.
void MakeNewWorkTree(const TempTree& tree)
{
    Init(tree, "repo");
    tree.file("repo/.gitignore", "*.obj\n");
    Git(tree.path("repo"), {"add", ".gitignore"});
    Commit(tree, "repo", {"third_party/vendor.lib"});
    for (const char* file : {"assets/levels/e2m1.map", "new.lib", "build.obj", "Debug/x.obj", "Debug/x.pdb"})
        tree.file(std::string("repo/") + file, "1234");
    const std::string status = Git(tree.path("repo"), {"status", "--porcelain", "--untracked-files=all"});
    for (const char* shown : {"?? assets/levels/e2m1.map\n", "?? new.lib\n", "?? Debug/x.pdb\n"})
        EXPECT_NE(status.find(shown), std::string::npos) << status;
    EXPECT_EQ(status.find("build.obj"), std::string::npos) << status;
}

struct NewWorkCase {
    const char* name;
    std::vector<std::string> flags;
    std::vector<std::string> gone, kept;
    std::string keptLines;  // the summary's, paths below the tree's root
    std::string json;       // in the JSON summary
};

class NewWorkTest : public ::testing::TestWithParam<NewWorkCase> {};

// Outside build output a file goes only if git ignores it; inside, all
// that is untracked goes. --include-untracked takes new work too.
TEST_P(NewWorkTest, OnlyWhatGitIgnoresGoesOutsideBuildOutput)
{
    for (const char* output : {"--summary", "--json"}) {
        SCOPED_TRACE(output);
        TempTree tree;
        MakeNewWorkTree(tree);
        std::vector<std::string> args = GetParam().flags;
        args.insert(args.end(), {output, tree.path("repo")});
        ProcessResult result = Tarnwick(args);
        EXPECT_EQ(result.status, 0) << result.err;
        for (const std::string& gone : GetParam().gone) EXPECT_FALSE(tree.exists("repo/" + gone)) << gone;
        for (const std::string& kept : GetParam().kept) {
            EXPECT_TRUE(tree.exists("repo/" + kept)) << kept;
            EXPECT_EQ(result.out.find(kept), std::string::npos) << kept << "\n" << result.out;
        }
        std::string shown = output == std::string("--json") ? result.out : result.err;
        for (std::size_t at; (at = shown.find(tree.root())) != std::string::npos;)
            shown.replace(at, tree.root().size(), "ROOT");
        const std::string& expected = output == std::string("--json") ? GetParam().json : GetParam().keptLines;
        EXPECT_NE(shown.find(expected), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Kept as new work") != std::string::npos,
                  output == std::string("--summary") && GetParam().flags.empty())
            << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewWorkTest,
    ::testing::Values(NewWorkCase{"Default",
                                  {},
                                  {"build.obj", "Debug"},
                                  {"assets/levels/e2m1.map", "new.lib", "third_party/vendor.lib"},
                                  "  Total                           3 files         12 B (12 bytes)\n"
                                  "  Kept as tracked by git          1 file\n"
                                  "    ROOT/repo/third_party/vendor.lib\n"
                                  "  Kept as new work git does not ignore: 2 files\n",
                                  "\"files\":{\"count\":3,\"bytes\":12},\"folders\":1,"},
                      NewWorkCase{"IncludeUntracked",
                                  {"--include-untracked"},
                                  {"build.obj", "Debug", "assets/levels/e2m1.map", "new.lib"},
                                  {"third_party/vendor.lib"},
                                  "  Total                           5 files         20 B (20 bytes)\n"
                                  "  Kept as tracked by git          1 file\n"
                                  "    ROOT/repo/third_party/vendor.lib\n",
                                  "\"kept\":{\"tracked\":1,\"not_ignored\":0,\"untracked\":0,"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two files named, and the JSON's count of them.
TEST(TrackedFilesTest, NewWorkIsNamedAndCounted)
{
    TempTree tree;
    MakeNewWorkTree(tree);
    ProcessResult summary = Tarnwick({"--dry-run", "--summary", tree.path("repo")});
    for (const char* kept : {"assets/levels/e2m1.map", "new.lib"})
        EXPECT_NE(summary.err.find("\n    " + tree.path(std::string("repo/") + kept) + "\n"), std::string::npos)
            << summary.err;
    ProcessResult json = Tarnwick({"--json", tree.path("repo")});
    EXPECT_NE(json.out.find("\"kept\":{\"tracked\":1,\"not_ignored\":0,\"untracked\":2,\"unlisted_repository\":0,"),
              std::string::npos)
        << json.out;
}

// More than five: the first five by name, then how many more.
TEST(TrackedFilesTest, MuchNewWorkIsNamedFiveTimes)
{
    TempTree tree;
    MakeNewWorkTree(tree);
    for (int i = 0; i < 6; ++i) tree.file("repo/levels/level" + std::to_string(i) + ".map");
    ProcessResult result = Tarnwick({"--dry-run", "--summary", tree.path("repo")});
    EXPECT_NE(result.err.find("  Kept as new work git does not ignore: 8 files\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\n    and 3 more\n"), std::string::npos) << result.err;
}

// Every kind of build output loses its new files: Debug, a folder named
// with --output-folder, and with --modern an output context (MSBuild's
// intermediate folder, its *.tlog folder too); a source folder keeps them.
TEST(TrackedFilesTest, EveryKindOfBuildOutputLosesItsNewFiles)
{
    TempTree tree;
    Init(tree, "repo");
    Commit(tree, "repo", {"app/app.vcxproj", "src/main.cpp"});
    for (const char* file : {"Debug/new.pdb", "out/new.pdb", "app/obj/new.pdb", "app/obj/app.tlog/app.lastbuildstate",
                             "app/obj/app.tlog/CL.read.1.tlog", "src/new.pdb", "app/new.pdb"})
        tree.file(std::string("repo/") + file);
    ProcessResult result = Tarnwick({"--modern", "--output-folder", "out", "--summary", tree.path("repo")});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* gone : {"Debug", "out", "app/obj/new.pdb", "app/obj/app.tlog"})
        EXPECT_FALSE(tree.exists(std::string("repo/") + gone)) << gone << "\n" << result.out;
    for (const char* kept : {"src/new.pdb", "app/new.pdb", "app/app.vcxproj", "src/main.cpp"})
        EXPECT_TRUE(tree.exists(std::string("repo/") + kept)) << kept;
    EXPECT_NE(result.err.find("  Kept as new work git does not ignore: 2 files\n"), std::string::npos) << result.err;
}

// The same deletions, lines, summary and JSON with one thread and with eight.
TEST(TrackedFilesTest, OneJobAndEightGiveTheSameRun)
{
    std::string runs[2];
    for (int i = 0; i < 2; ++i) {
        TempTree tree;
        MakeWorkingCopy(tree, "repo");
        for (int n = 0; n < 40; ++n) {
            tree.file("repo/many/" + std::to_string(n) + ".obj");
            tree.file("repo/many/" + std::to_string(n) + ".pdb");
            tree.file("repo/Release/" + std::to_string(n) + ".pdb");
        }
        const std::string jobs = i == 0 ? "1" : "8";
        ProcessResult text = Tarnwick({"--jobs", jobs, "--summary", tree.path("repo")});
        ProcessResult json = Tarnwick({"--jobs", jobs, "--json", "--include-tracked", tree.path("repo")});
        std::string all = text.out + text.err + json.out;
        for (const std::string& entry : tree.listing())
            if (entry.rfind("repo/.git/", 0) != 0) all += entry + "\n";  // not the records, whose names vary
        for (std::size_t at; (at = all.find(tree.root())) != std::string::npos;)
            all.replace(at, tree.root().size(), "ROOT");
        runs[i] = all;
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.err.find("Kept as new work git does not ignore: "), std::string::npos) << text.err;
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// A repository made on Windows and copied over says it ignores case: git
// takes TOOL.EXE on disk for the tool.exe it tracks, and so does the
// guard. Where it does not, TOOL.EXE is another file, as ever on Linux.
TEST(TrackedFilesTest, ARepositoryThatIgnoresCaseComparesWithoutIt)
{
    struct Case {
        const char* ignoreCase;
        int status;
        bool toolKept;
    };
    for (const Case& c : {Case{"true", 0, true}, Case{"false", 0, false}, Case{"maybe", 1, true}}) {
        SCOPED_TRACE(c.ignoreCase);
        TempTree tree;
        Init(tree, "repo");
        Commit(tree, "repo", {"Debug/tool.exe"});
        ASSERT_EQ(::rename(tree.path("repo/Debug/tool.exe").c_str(), tree.path("repo/Debug/TOOL.EXE").c_str()), 0);
        tree.file("repo/Debug/x.obj");
        Git(tree.path("repo"), {"config", "core.ignoreCase", c.ignoreCase});
        ProcessResult result = Tarnwick({"--summary", tree.path("repo")});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(tree.exists("repo/Debug/TOOL.EXE"), c.toolKept) << result.out;
        EXPECT_EQ(tree.exists("repo/Debug/x.obj"), c.status != 0) << result.out;
        EXPECT_EQ(result.err.find("  Kept as tracked by git          1 file\n    " +
                                  tree.path("repo/Debug/TOOL.EXE")) != std::string::npos,
                  c.toolKept && c.status == 0)
            << result.err;
    }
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
    // New work is another matter.
    for (const char* kept : kNewWork) EXPECT_TRUE(tree.exists(std::string("repo/") + kept)) << kept;
}

// DIRECTORY below the top of the work tree: git is asked from there.
TEST(TrackedFilesTest, ADirectoryInsideAWorkTreeIsGuardedToo)
{
    TempTree tree;
    MakeWorkingCopy(tree, "repo");
    tree.link("shortcut", tree.path("repo/bin"));
    tree.file("repo/bin/ignored.obj");
    for (const std::string& directory : {tree.path("repo/third_party"), tree.path("shortcut")}) {
        ProcessResult result = Tarnwick({directory});
        EXPECT_EQ(result.status, 0) << result.err;
    }
    for (const char* kept : kTrackedProducts) EXPECT_TRUE(tree.exists(std::string("repo/") + kept)) << kept;
    EXPECT_TRUE(tree.exists("repo/bin/untracked.exe"));
    EXPECT_FALSE(tree.exists("repo/bin/ignored.obj"));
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
    // New work would stay whichever repository judged it.
    ProcessResult result = Tarnwick({"--summary", "--include-untracked", tree.path("top")});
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

// The walk's listing tells whether a folder holds a .git; a folder too
// large for it to read ahead, where it cannot tell, is asked of the system.
TEST(TrackedFilesTest, ARepositoryInAFolderOfManyEntriesIsFoundToo)
{
    TempTree tree;
    tree.folder("top");
    for (const char* repo : {"top/small", "top/large"}) {
        Init(tree, repo);
        Commit(tree, repo, {"kept.obj"});
        tree.file(std::string(repo) + "/gone.obj");
    }
    for (int i = 0; i < 1500; ++i) tree.file("top/large/" + std::string(60, 'n') + std::to_string(i) + ".txt");
    for (const char* jobs : {"1", "8"}) {
        ProcessResult result = Tarnwick({"--include-untracked", "--jobs", jobs, tree.path("top")});
        EXPECT_EQ(result.status, 0) << result.err;
        for (const char* kept : {"top/small/kept.obj", "top/large/kept.obj"})
            EXPECT_TRUE(tree.exists(kept)) << kept << "\n" << result.out;
        for (const char* gone : {"top/small/gone.obj", "top/large/gone.obj"}) EXPECT_FALSE(tree.exists(gone)) << gone;
    }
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
// exit 1; outside it the run goes on. --include-tracked with
// --include-untracked is the way through.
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
    for (const char* kept : kNewWork) EXPECT_TRUE(tree.exists(std::string("top/repo/") + kept)) << kept;
    EXPECT_FALSE(tree.exists("top/outside.obj"));
    const std::string message = "tarnwick: cannot ask git what the repository " + tree.path("top/repo") + " holds (";
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("  Failed                          1\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("; --include-tracked --include-untracked cleans it without asking, and also deletes"),
              std::string::npos)
        << result.err;
    ProcessResult through = Tarnwick({"--include-tracked", "--include-untracked", tree.path("top")}, {"PATH=" + path});
    EXPECT_EQ(through.status, 0) << through.err;
    EXPECT_FALSE(tree.exists("top/repo/Debug"));
    EXPECT_FALSE(tree.exists("top/repo/new.lib"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitFailureTest,
    ::testing::Values(
        FailureCase{"NoGit", "", "no git was found in the absolute folders of PATH; --git PATH names one"},
        FailureCase{"Refused", "echo 'fatal: detected dubious ownership' >&2; exit 128", "dubious"},
        FailureCase{"Garbage", "printf 'src/main.obj'", "not a list of paths"},
        FailureCase{"AbsolutePath", "printf '/etc/passwd\\0'", "not a list of paths"},
        FailureCase{"Killed", "printf 'a\\0'; kill -9 $$", "signal 9"},
        FailureCase{"SilentFailure", "exit 3", "exit status 3"},
        FailureCase{"GarbageIgnored", "case \"$*\" in *--ignored*) printf 'x.obj';; esac", "not a list of paths"},
        FailureCase{"UnclearCase", "case \"$*\" in *core.ignorecase*) echo maybe;; esac",
                    "core.ignorecase is neither true nor false"}),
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
