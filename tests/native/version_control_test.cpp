// A real git repository, with branches and stashes whose names look like
// build output folders, cleaned by the engine and by tarnwick: the
// repository's records stay whole, and so do the other systems' records.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

std::string Git(const std::string& repo, std::vector<std::string> args)
{
    std::vector<std::string> argv =
        {"git", "-C", repo, "-c", "user.name=T", "-c", "user.email=t@example.invalid", "-c", "init.defaultBranch=main"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.status, 0) << "git " << args[0] << ": " << result.err;
    return result.out;
}

// A repository whose refs, logs and stash lie in folders named release/
// and Debug/, loose and packed, with a tag, and build by-products in its
// working tree.
void MakeRepository(const TempTree& tree)
{
    const std::string repo = tree.path("repo");
    tree.file("repo/src/main.cpp", "int main() {}\n");
    tree.file("repo/.gitignore", "*.obj\nDebug/\n");  // by-products, not new work
    RunProcess({"git", "init", "-q", "-b", "main", repo});
    Git(repo, {"add", "src/main.cpp", ".gitignore"});
    Git(repo, {"commit", "-q", "-m", "first"});
    Git(repo, {"branch", "release/1.0"});
    Git(repo, {"branch", "Debug/leak-hunt"});
    Git(repo, {"tag", "v1.0"});
    Git(repo, {"pack-refs", "--all"});  // packed refs, and new loose ones after
    Git(repo, {"branch", "release/2.0"});
    Git(repo, {"branch", "debug/loose"});
    tree.file("repo/src/main.cpp", "int main() { return 1; }\n");
    Git(repo, {"stash", "-q"});
    tree.file("repo/main.obj");
    tree.file("repo/Debug/app.exe");
}

struct RepositoryState {
    std::string branches, tags, stashes;
};

RepositoryState StateOf(const std::string& repo)
{
    RepositoryState state;
    state.branches = Git(repo, {"branch", "--list"});
    state.tags = Git(repo, {"tag", "--list"});
    state.stashes = Git(repo, {"stash", "list"});
    ProcessResult fsck = RunProcess({"git", "-C", repo, "fsck", "--strict", "--no-progress"});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    return state;
}

void ExpectSameRepository(const std::string& repo, const RepositoryState& before)
{
    RepositoryState after = StateOf(repo);
    EXPECT_EQ(after.branches, before.branches);
    EXPECT_EQ(after.tags, before.tags);
    EXPECT_EQ(after.stashes, before.stashes);
    EXPECT_NE(before.branches.find("release/1.0"), std::string::npos);
}

// Every ref of a repository with its commit, checked whole by git first.
std::string Refs(const std::string& repo)
{
    ProcessResult fsck = RunProcess({"git", "-C", repo, "fsck", "--strict", "--no-progress"});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    return Git(repo, {"for-each-ref"});
}

class RepositoryTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RepositoryTest, TheRecordsStayWholeAndTheWorkingTreeIsCleaned)
{
    TempTree tree, data;
    MakeRepository(tree);
    const std::string repo = tree.path("repo");
    RepositoryState before = StateOf(repo);
    std::vector<std::string> snapshot = Snapshot(tree.path("repo/.git"));
    TarnwickRun run;
    run.args = GetParam();
    run.args.push_back(repo);
    run.env = {"XDG_DATA_HOME=" + data.root()};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find(".git"), std::string::npos) << result.out;
    EXPECT_FALSE(tree.exists("repo/main.obj"));
    EXPECT_FALSE(tree.exists("repo/Debug/app.exe"));
    EXPECT_EQ(Snapshot(tree.path("repo/.git")), snapshot);
    ExpectSameRepository(repo, before);
}

INSTANTIATE_TEST_SUITE_P(Modes, RepositoryTest,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--trash"},
                                           std::vector<std::string>{"--keep-empty", "--trash"},
                                           std::vector<std::string>{"--no-debug", "--no-release"}),
                         [](const auto& info) { return std::to_string(info.index); });

// Every system's records, wherever they lie: inside a build output folder
// they stay, and so does the folder, its other contents deleted.
TEST(VersionControlTest, RecordsAreNeverEnteredAnywhere)
{
    TempTree tree;
    const char* const records[] = {".git", ".hg", ".svn", ".bzr", "_darcs", ".jj", "CVS"};
    for (const char* name : records) {
        tree.file(std::string("top/") + name + "/store/data/debug/x.obj");
        tree.file(std::string("top/") + name + "/Release/y.obj");
        tree.file(std::string("top/Debug/") + name + "/z.pdb");
    }
    tree.file("top/Debug/other.obj");
    // clang-format off
    tree.file("top/sub/.git", "gitdir: ../.git/worktrees/sub\n");  // a worktree's pointer: an ordinary file
    tree.file("top/.GIT/a.obj");  // not the name on Linux, where case counts
    // clang-format on
    std::vector<std::string> lines = CleanLines(tree.path("top"));
    for (const char* name : records) {
        EXPECT_TRUE(tree.exists(std::string("top/") + name + "/store/data/debug/x.obj")) << name;
        EXPECT_TRUE(tree.exists(std::string("top/") + name + "/Release/y.obj")) << name;
        EXPECT_TRUE(tree.exists(std::string("top/Debug/") + name + "/z.pdb")) << name;
    }
    EXPECT_FALSE(tree.exists("top/Debug/other.obj"));
    EXPECT_TRUE(tree.exists("top/Debug"));
    EXPECT_TRUE(tree.exists("top/sub/.git"));
    EXPECT_FALSE(tree.exists("top/.GIT/a.obj"));
    for (const std::string& line : lines) EXPECT_EQ(line.find("/store/"), std::string::npos) << line;
}

// A repository's records under another name than .git, a bare clone
// beside the work and a mirror inside a build output folder: their
// branches release/... lie in folders named like build output folders,
// and stay whole with every mode; the mirror keeps its Debug folder.
TEST(VersionControlTest, BareRepositoriesAreNeverEntered)
{
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, std::vector<std::string>{"--trash"}, std::vector<std::string>{"--jobs", "8"}}) {
        TempTree tree, data;
        MakeRepository(tree);
        RunProcess({"git", "clone", "-q", "--bare", tree.path("repo"), tree.path("server.git")});
        RunProcess({"git", "clone", "-q", "--mirror", tree.path("repo"), tree.path("Debug/mirror.git")});
        tree.file("Debug/a.obj");
        const std::string bare = tree.path("server.git"), mirror = tree.path("Debug/mirror.git");
        Git(bare, {"branch", "release/3.0", "main"});  // a loose ref in refs/heads/release/
        const std::string before = Refs(bare), mirrored = Refs(mirror);
        EXPECT_NE(before.find("refs/heads/release/3.0"), std::string::npos) << before;
        EXPECT_NE(mirrored.find("refs/heads/release/2.0"), std::string::npos) << mirrored;
        const std::vector<std::string> snapshot = Snapshot(bare), mirrorSnapshot = Snapshot(mirror);
        TarnwickRun run;
        run.args = mode;
        run.args.push_back(tree.root());
        run.env = {"XDG_DATA_HOME=" + data.root()};
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find(".git/"), std::string::npos) << result.out;
        EXPECT_FALSE(tree.exists("Debug/a.obj"));
        EXPECT_EQ(Snapshot(bare), snapshot);
        EXPECT_EQ(Snapshot(mirror), mirrorSnapshot);
        EXPECT_EQ(Refs(bare), before);
        EXPECT_EQ(Refs(mirror), mirrored);
    }
}

TEST(VersionControlTest, TheCommandLineRefusesAFolderInsideTheRecords)
{
    TempTree tree;
    tree.file("repo/.git/refs/heads/release/x", "0\n");
    tree.link("into", "repo/.git/refs");
    for (const std::string& inside : {tree.path("repo/.git"), tree.path("repo/.git/refs/heads"),
                                      tree.path("repo/.git/refs/../refs"), tree.path("into")}) {
        ProcessResult result = RunTarnwick({inside});
        EXPECT_EQ(result.status, 2) << inside;
        EXPECT_NE(result.err.find("version-control"), std::string::npos) << result.err;
        EXPECT_TRUE(tree.exists("repo/.git/refs/heads/release/x"));
    }
}

TEST(VersionControlTest, TheCommandLineRefusesAFolderInsideABareRepository)
{
    TempTree tree;
    MakeRepository(tree);
    RunProcess({"git", "clone", "-q", "--bare", tree.path("repo"), tree.path("server.git")});
    Git(tree.path("server.git"), {"branch", "release/3.0", "main"});
    tree.link("into", "server.git/refs");
    const std::string refs = Refs(tree.path("server.git"));
    for (const std::string& inside : {tree.path("server.git"), tree.path("server.git/refs/heads"),
                                      tree.path("server.git/refs/heads/release"), tree.path("into")}) {
        ProcessResult result = RunTarnwick({inside});
        EXPECT_EQ(result.status, 2) << inside;
        EXPECT_NE(result.err.find("version-control"), std::string::npos) << result.err;
    }
    EXPECT_EQ(Refs(tree.path("server.git")), refs);
}

}  // namespace
