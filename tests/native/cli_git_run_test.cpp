// Which git the command line runs and how long it waits for it. A real git
// that never answers: a repository whose .git/HEAD is a named pipe, which
// `git ls-files` opens and waits on. Planted gits in the tree being
// cleaned, reached through relative PATH entries, never run; --git and
// TARNWICK_GIT name the git that does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "child_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

// A repository git waits on for ever, with by-products inside, and one
// outside it that goes.
void MakeHangingRepository(const TempTree& tree)
{
    tree.folder("top/inner/.git/objects");
    tree.folder("top/inner/.git/refs");
    ASSERT_EQ(::mkfifo(tree.path("top/inner/.git/HEAD").c_str(), 0644), 0);
    tree.file("top/inner/Debug/a.obj");
    tree.file("top/inner/kept.lib");
    tree.file("top/Debug/b.obj");
}

// The processes whose command line names `text`.
std::vector<pid_t> ProcessesNaming(const std::string& text)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline");
        std::stringstream line;
        line << file.rdbuf();
        if (line.str().find(text) != std::string::npos) found.push_back(std::atoi(entry->d_name));
    }
    ::closedir(proc);
    return found;
}

// A git asked about the repository, `git ... -C <inner> ...`.
bool GitRunsIn(const std::string& folder)
{
    for (pid_t pid : ProcessesNaming(std::string("-C") + '\0' + folder + '\0')) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        file >> name;
        if (name == "git") return true;
    }
    return false;
}

void ExpectRepositoryWhole(const TempTree& tree)
{
    for (const char* kept : {"top/inner/Debug/a.obj", "top/inner/kept.lib", "top/inner/.git/HEAD"})
        EXPECT_TRUE(tree.exists(kept)) << kept;
}

// After the limit the repository counts as one git could not answer for.
TEST(GitRunTest, AGitThatNeverAnswersIsGivenUpAfterTheTimeLimit)
{
    TempTree tree;
    MakeHangingRepository(tree);
    const Clock::time_point start = Clock::now();
    TarnwickRun run;
    run.args = {"--git-timeout", "1", "--summary", tree.path("top")};
    ProcessResult result = RunTarnwick(run);
    const auto took = Clock::now() - start;
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::seconds(10));
    ExpectRepositoryWhole(tree);
    EXPECT_FALSE(tree.exists("top/Debug/b.obj"));
    const std::string message = "tarnwick: cannot ask git what the repository " + tree.path("top/inner") +
                                " holds (git did not answer within 1 s), so nothing in it is deleted;";
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    EXPECT_NE(result.err.find("  Failed                          1\n"), std::string::npos) << result.err;
    EXPECT_FALSE(GitRunsIn(tree.path("top/inner")));
}

class GitStopTest : public ::testing::TestWithParam<int> {};

// A stop signal to the program alone, not to its process group, ends git
// and stops the run as any stop does.
TEST_P(GitStopTest, AStopEndsGitAndTheRun)
{
    TempTree tree, logs;
    MakeHangingRepository(tree);
    const int err = ::open(logs.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(err, 0);
    ChildOptions options;
    options.stderrFd = err;
    ChildProcess child({TarnwickPath(), "--summary", tree.path("top")}, options);
    ::close(err);
    const Clock::time_point waitedFrom = Clock::now();
    while (!GitRunsIn(tree.path("top/inner")) && Clock::now() - waitedFrom < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(GitRunsIn(tree.path("top/inner"))) << "git was never asked";

    const Clock::time_point start = Clock::now();
    child.Signal(GetParam());
    const int status = child.Wait();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(status, 128 + GetParam());
    EXPECT_FALSE(GitRunsIn(tree.path("top/inner")));
    ExpectRepositoryWhole(tree);
    const std::string said = logs.read("err");
    const std::string name = GetParam() == SIGTERM ? "SIGTERM" : GetParam() == SIGHUP ? "SIGHUP" : "SIGINT";
    EXPECT_EQ(said.rfind("tarnwick: stopped by " + name + "\n", 0), 0u) << said;
    EXPECT_NE(said.find("tarnwick: interrupted after deleting"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot ask git"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, GitStopTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT), [](const auto& info) {
    return std::string(info.param == SIGTERM ? "Term" : info.param == SIGHUP ? "Hup" : "Int");
});

std::string GitOutput(const std::string& repo, std::vector<std::string> args)
{
    std::vector<std::string> argv = {"git", "-C", repo, "-c", "user.name=T", "-c", "user.email=t@example.invalid"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// A repository with a tracked library and an untracked by-product.
void MakeRepository(const TempTree& tree)
{
    tree.folder("repo");
    GitOutput(tree.path("repo"), {"init", "-q"});
    tree.file("repo/lib/vendor.lib", "tracked");
    GitOutput(tree.path("repo"), {"add", "lib/vendor.lib"});
    GitOutput(tree.path("repo"), {"commit", "-q", "-m", "first"});
    tree.file("repo/Debug/a.obj");
}

// A stand-in git that leaves `canary` behind, then runs the real one (or
// answers nothing, taking every file for untracked).
void MakeStandIn(const TempTree& tree, const std::string& path, const std::string& canary, bool real = true)
{
    tree.file(path,
              "#!/bin/sh\n/usr/bin/touch '" + canary + "'\n" + (real ? "exec /usr/bin/git \"$@\"\n" : "exit 0\n"));
    tree.chmod(path, 0755);
}

// The real git's folder: the PATH entry that finds git once the relative
// ones are passed over.
const char* const kGitFolder = "/usr/bin";

// Run from the top of a tree that holds gits of its own, with PATH entries
// that name the current folder or folders below it: none of them runs.
TEST(GitRunTest, AGitInTheTreeIsNeverRunThroughARelativePathEntry)
{
    TempTree tree, outside;
    MakeRepository(tree);
    const std::string canary = outside.path("planted-git-ran");
    MakeStandIn(tree, "repo/git", canary, false);
    MakeStandIn(tree, "repo/bin/git", canary, false);
    for (const std::string& path : {std::string(":") + kGitFolder, std::string(".:") + kGitFolder,
                                    std::string("bin:") + kGitFolder, std::string("./bin::") + kGitFolder}) {
        TarnwickRun run;
        run.args = {"--dry-run", "."};
        run.env = {"PATH=" + path};
        run.process.cwd = tree.path("repo");
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << path << ": " << result.err;
        EXPECT_FALSE(outside.exists("planted-git-ran")) << path;
        EXPECT_EQ(result.out.find("vendor.lib"), std::string::npos) << path << ": " << result.out;
        EXPECT_NE(result.out.find("a.obj"), std::string::npos) << path << ": " << result.out;
    }
    // With no absolute entry there is no git at all, and nothing in the
    // repository goes.
    TarnwickRun run;
    run.args = {"."};
    run.env = {"PATH=:.:bin"};
    run.process.cwd = tree.path("repo");
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(outside.exists("planted-git-ran"));
    EXPECT_TRUE(tree.exists("repo/Debug/a.obj"));
    EXPECT_NE(result.err.find("(no git was found in the absolute folders of PATH; --git PATH names one)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find(
            "--include-tracked --include-untracked cleans it without asking, and also deletes the by-products git "
            "tracks (committed libraries, files in tracked folders named like build output "
            "folders)"),
        std::string::npos)
        << result.err;
}

struct NamedCase {
    const char* name;
    bool option;      // --git names the first stand-in
    bool variable;    // TARNWICK_GIT names the second
    const char* ran;  // the canary left: "option", "variable" or "path"
};

class NamedGitTest : public ::testing::TestWithParam<NamedCase> {};

// --git wins over TARNWICK_GIT, which wins over the look-up.
TEST_P(NamedGitTest, TheNamedGitRuns)
{
    TempTree tree, tools;
    MakeRepository(tree);
    for (const char* which : {"option", "variable", "path"})
        MakeStandIn(tools, std::string(which) + "/git", tools.path(std::string(which) + ".ran"));
    TarnwickRun run;
    if (GetParam().option) run.args = {"--git", tools.path("option/git")};
    run.args.push_back(tree.path("repo"));
    run.env = {"PATH=" + tools.path("path")};
    if (GetParam().variable) run.env.push_back("TARNWICK_GIT=" + tools.path("variable/git"));
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* which : {"option", "variable", "path"})
        EXPECT_EQ(tools.exists(std::string(which) + ".ran"), std::string(which) == GetParam().ran) << which;
    EXPECT_TRUE(tree.exists("repo/lib/vendor.lib"));
    EXPECT_FALSE(tree.exists("repo/Debug/a.obj"));
}

INSTANTIATE_TEST_SUITE_P(Order, NamedGitTest,
                         ::testing::Values(NamedCase{"OptionOverVariable", true, true, "option"},
                                           NamedCase{"Option", true, false, "option"},
                                           NamedCase{"Variable", false, true, "variable"},
                                           NamedCase{"LookUp", false, false, "path"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A named git that cannot be run is a git that could not be started:
// nothing in the repository goes, and no git is looked for instead.
TEST(GitRunTest, ANamedGitThatCannotRunKeepsTheRepository)
{
    TempTree tree, tools;
    MakeRepository(tree);
    tools.file("notes.txt", "not a program");
    MakeStandIn(tools, "path/git", tools.path("path-git-ran"));
    struct Named {
        std::vector<std::string> flags;
        std::vector<std::string> env;
        const char* reason;
    };
    const Named cases[] = {
        {{"--git", tools.path("missing/git")}, {}, "git could not be started: No such file or directory"},
        {{}, {"TARNWICK_GIT=" + tools.path("notes.txt")}, "git could not be started: Permission denied"},
    };
    for (const Named& named : cases) {
        TarnwickRun run;
        run.args = named.flags;
        run.args.push_back(tree.path("repo"));
        run.env = named.env;
        run.env.push_back("PATH=" + tools.path("path"));
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(named.reason), std::string::npos) << result.err;
        EXPECT_TRUE(tree.exists("repo/Debug/a.obj"));
        EXPECT_FALSE(tools.exists("path-git-ran"));
    }
}

// A name without a folder is looked up in PATH's absolute folders, never
// taken for a file of the current folder.
TEST(GitRunTest, AGitNamedWithoutAFolderIsLookedUpOnPath)
{
    TempTree tree, tools, outside;
    MakeRepository(tree);
    MakeStandIn(tree, "repo/git", outside.path("planted-git-ran"), false);
    MakeStandIn(tree, "repo/other-git", outside.path("planted-git-ran"), false);
    MakeStandIn(tools, "path/git", tools.path("path.ran"));
    for (const std::vector<std::string>& named :
         {std::vector<std::string>{"--git", "git"}, std::vector<std::string>{"TARNWICK_GIT=git"}}) {
        TarnwickRun run;
        const bool option = named[0] == "--git";
        if (option) run.args = named;
        run.args.insert(run.args.end(), {"--dry-run", "."});
        run.env = {"PATH=.:" + tools.path("path")};
        if (!option) run.env.push_back(named[0]);
        run.process.cwd = tree.path("repo");
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(tools.exists("path.ran"));
        EXPECT_FALSE(outside.exists("planted-git-ran"));
        EXPECT_EQ(result.out.find("vendor.lib"), std::string::npos) << result.out;
    }
    TarnwickRun run;
    run.args = {"--git", "other-git", "."};
    run.env = {"PATH=:" + tools.path("path")};
    run.process.cwd = tree.path("repo");
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("(git could not be started: other-git is in no absolute folder of PATH)"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(outside.exists("planted-git-ran"));
    EXPECT_TRUE(tree.exists("repo/Debug/a.obj"));
}

}  // namespace
