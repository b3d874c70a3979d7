// Deletion on several threads (--jobs): the same tree cleaned on one
// thread and on eight gives the same lines, log file, JSON objects,
// summary and tree; failures in several folders at once are each named
// once, after their lines; a folder swapped for a link mid-run leads no
// deletion outside; a closed standard output stops the deletions; and a
// shortage of descriptors, or a tree deeper than the descriptors go, ends
// as on one thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "child_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

std::string Number(int i) { return std::to_string(i); }

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Many small folders and a few huge ones, with what a tree holds besides:
// sources that stay, nested build output folders, links to folders and
// to files, a name that must be quoted, version-control records.
void MakeMixedTree(const TempTree& tree, const TempTree& outside)
{
    outside.file("canary.obj", "keep");
    outside.file("Debug/x.obj", "keep");
    for (int p = 0; p < 40; ++p) {
        const std::string project = "p" + Number(p) + "/";
        tree.file(project + "main.cpp", "int main();");
        tree.file(project + "game.ncb", std::string(static_cast<std::size_t>(p), 'n'));
        for (int f = 0; f < 6; ++f) tree.file(project + "src/f" + Number(f) + ".obj", "o");
        tree.file(project + "Debug/game.exe", "exe");
        tree.file(project + "Debug/sub/deeper/vc60.pdb", "pdb");
        tree.folder(project + "Debug/empty");
        tree.file(project + "Release/game.pch", "pch");
        tree.file(project + "Release/.git/keep", "records");  // keeps its Release folder
    }
    for (int f = 0; f < 3000; ++f) tree.file("huge/Debug/f" + Number(f) + ".obj", "");
    for (int f = 0; f < 3000; ++f) tree.file("flat/f" + Number(f) + (f % 3 ? ".obj" : ".cpp"), "");
    tree.link("p1/linked", outside.root());
    tree.link("p2/src/Debug", outside.path("Debug"));
    tree.link("p3/out.obj", outside.path("canary.obj"));
    tree.file("p4/nl\nDeleting file fake.obj", "");
    tree.file("p4/ok\tname.lib", "");
}

struct CleanedTree {
    ProcessResult result;
    std::string log;
    std::vector<std::string> listing;
};

CleanedTree CleanOn(int jobs, const std::vector<std::string>& flags)
{
    TempTree tree, outside, cwd;
    MakeMixedTree(tree, outside);
    TarnwickRun run;
    run.args = {"--jobs", Number(jobs), "--log-file"};
    run.args.insert(run.args.end(), flags.begin(), flags.end());
    run.args.push_back(tree.root());
    run.process.cwd = cwd.root();
    CleanedTree cleaned;
    cleaned.result = RunTarnwick(run);
    cleaned.log = cwd.read("Cleaning Log.txt");
    cleaned.listing = tree.listing();
    EXPECT_EQ(outside.read("canary.obj"), "keep");
    EXPECT_EQ(outside.read("Debug/x.obj"), "keep");
    // Each tree has a folder name of its own: the lines are compared without it.
    for (std::string* text : {&cleaned.result.out, &cleaned.result.err, &cleaned.log})
        *text = Replaced(*text, tree.root(), "ROOT");
    return cleaned;
}

class SameRunTest : public ::testing::TestWithParam<std::vector<std::string>> {};

}  // namespace

TEST_P(SameRunTest, OnEightThreadsAsOnOne)
{
    const CleanedTree one = CleanOn(1, GetParam());
    const CleanedTree eight = CleanOn(8, GetParam());
    EXPECT_EQ(eight.result.status, one.result.status);
    EXPECT_EQ(eight.result.out, one.result.out);
    EXPECT_EQ(eight.result.err, one.result.err) << "the summary";
    EXPECT_EQ(eight.log, one.log);
    EXPECT_EQ(eight.listing, one.listing);
    EXPECT_GT(SplitLines(one.log).size(), 3000u);
}

INSTANTIATE_TEST_SUITE_P(Flags, SameRunTest,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--summary"},
                                           std::vector<std::string>{"--json", "--summary"},
                                           std::vector<std::string>{"--keep-empty", "--skip", "output"}));

TEST(JobsTest, FailuresInSeveralFoldersAtOnceAreEachNamedOnceAfterTheirLines)
{
    // Without root's override capabilities, a read-only folder refuses the
    // deletion of what it holds and the removal of its subfolders.
    const int kFolders = 6, kFiles = 40;
    std::map<int, std::set<std::string>> failures;  // by jobs
    for (int jobs : {1, 8}) {
        TempTree tree;
        for (int d = 0; d < kFolders; ++d) {
            for (int f = 0; f < kFiles; ++f) tree.file("ro" + Number(d) + "/f" + Number(f) + ".obj");
            tree.file("ro" + Number(d) + "/Debug/x.txt");
            tree.file("rw" + Number(d) + "/f.obj");
            tree.chmod("ro" + Number(d), 0555);
        }
        TarnwickRun run;
        run.args = {"--jobs", Number(jobs), "--summary", tree.root()};
        run.unprivileged = true;
        run.process.mergeErr = true;
        ProcessResult result = RunTarnwick(run);
        for (int d = 0; d < kFolders; ++d) tree.chmod("ro" + Number(d), 0755);
        EXPECT_EQ(result.status, 1) << jobs;
        const std::vector<std::string> lines = SplitLines(result.out);
        std::set<std::string> listed;
        for (const std::string& line : lines) {
            if (line.rfind("Deleting file ", 0) == 0) listed.insert(line.substr(14));
            if (line.rfind("Removing directory ", 0) == 0) listed.insert(line.substr(19));
            const std::string prefix = line.rfind("tarnwick: cannot delete file ", 0) == 0
                                           ? "tarnwick: cannot delete file "
                                       : line.rfind("tarnwick: cannot remove directory ", 0) == 0
                                           ? "tarnwick: cannot remove directory "
                                           : "";
            if (prefix.empty()) continue;
            const std::string path = line.substr(prefix.size(), line.rfind(": ") - prefix.size());
            EXPECT_EQ(listed.count(path), 1u) << "named before its line: " << line;
            EXPECT_TRUE(failures[jobs].insert(line).second) << "named twice: " << line;
        }
        EXPECT_EQ(failures[jobs].size(), static_cast<std::size_t>(kFolders * (kFiles + 1))) << jobs;
        EXPECT_TRUE(std::regex_search(result.out, std::regex("\n  Failed +" + Number(kFolders * (kFiles + 1)) + "\n")))
            << result.out.substr(result.out.find("Deleted:"), 400);
        for (int d = 0; d < kFolders; ++d) {
            EXPECT_TRUE(tree.exists("ro" + Number(d) + "/f0.obj"));
            EXPECT_FALSE(tree.exists("rw" + Number(d) + "/f.obj"));
        }
        // The same failures, their temporary folder aside.
        std::set<std::string> relative;
        for (const std::string& line : failures[jobs]) relative.insert(Replaced(line, tree.root(), "ROOT"));
        failures[jobs] = relative;
    }
    EXPECT_EQ(failures[8], failures[1]);
}

TEST(JobsTest, AFolderSwappedForALinkMidRunLeadsNoDeletionOutside)
{
    // Another process exchanges a folder of the tree with a link to an
    // outside folder, over and over, while runs on eight threads clean it:
    // whatever the walk opened, the workers act on, and nothing outside goes.
    TempTree outside;
    for (int f = 0; f < 50; ++f) outside.file("f" + Number(f) + ".obj", "keep");
    outside.file("Debug/x.obj", "keep");
    for (int round = 0; round < 10; ++round) {
        TempTree tree;
        for (int d = 0; d < 20; ++d)
            for (int f = 0; f < 50; ++f) tree.file("s/d" + Number(d) + "/f" + Number(f) + ".obj");
        tree.file("s/d7/Debug/x.obj");
        tree.link("s/lnk", outside.root());
        std::atomic<bool> stop{false};
        const std::string folder = tree.path("s/d7"), link = tree.path("s/lnk");
        std::thread swapper([&] {
            while (!stop.load()) ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        });
        ProcessResult result = RunTarnwick({"--jobs", "8", tree.root()});
        stop = true;
        swapper.join();
        EXPECT_LE(result.status, 1) << result.err;
        for (int f = 0; f < 50; ++f) ASSERT_EQ(outside.read("f" + Number(f) + ".obj"), "keep") << round;
        ASSERT_EQ(outside.read("Debug/x.obj"), "keep") << round;
    }
}

TEST(JobsTest, AClosedOutputStopsTheDeletionsAndEveryOneHasItsLine)
{
    TempTree tree, cwd;
    const int kFolders = 50, kFiles = 100;
    for (int d = 0; d < kFolders; ++d)
        for (int f = 0; f < kFiles; ++f) tree.file("d" + Number(d) + "/f" + Number(f) + ".obj", "");
    // A one-page pipe that its reader closes after the first line, as `| head -1` does.
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    int err = ::memfd_create("stderr", MFD_CLOEXEC);
    ChildOptions options;
    options.cwd = cwd.root();
    options.stdoutFd = out[1];
    options.stderrFd = err;
    ChildProcess child({TarnwickPath(), "--jobs", "8", "--summary", "--log-file", tree.root()}, options);
    ::close(out[1]);
    std::string first;
    for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) first += c;
    ::close(out[0]);
    EXPECT_EQ(child.Wait(), 1);
    ::lseek(err, 0, SEEK_SET);
    const std::string errors = ReadToEnd(err);
    ::close(err);
    EXPECT_EQ(first.rfind("Deleting file " + tree.root() + "/d", 0), 0u) << first;

    // The lines of deletions handed out and not begun are answered after them.
    std::set<std::string> logged;
    std::set<std::string> answered;
    for (const std::string& line : SplitLines(cwd.read("Cleaning Log.txt"))) {
        const std::string answer = "Stopped before deleting file ";
        if (line.rfind(answer, 0) == 0) {
            const std::string path = line.substr(answer.size(), line.size() - answer.size() - 1);
            EXPECT_EQ(logged.count(path), 1u) << "an answer before its line: " << line;
            EXPECT_TRUE(answered.insert(path).second) << "answered twice: " << line;
            continue;
        }
        ASSERT_EQ(line.rfind("Deleting file ", 0), 0u) << line;
        EXPECT_TRUE(answered.empty()) << "a line after the stop: " << line;
        EXPECT_TRUE(logged.insert(line.substr(14, line.size() - 15)).second) << "listed twice: " << line;
    }
    for (const std::string& path : logged)
        EXPECT_EQ(::access(path.c_str(), F_OK) == 0, answered.count(path) == 1) << "gone or answered: " << path;
    std::size_t deleted = 0;
    for (int d = 0; d < kFolders; ++d) {
        for (int f = 0; f < kFiles; ++f) {
            const std::string name = "d" + Number(d) + "/f" + Number(f) + ".obj";
            if (tree.exists(name)) continue;
            ++deleted;
            EXPECT_EQ(logged.count(tree.path(name)), 1u) << "deleted without a line: " << name;
        }
    }
    // A worker may not have begun any deletion before the stop reached it:
    // then every line is answered, and none deleted, which is as right.
    EXPECT_FALSE(logged.empty());
    EXPECT_LT(deleted, static_cast<std::size_t>(kFolders * kFiles) / 2) << "the run went on deleting";
    const std::regex total(R"re(\n  Total +(\d+) files?)re");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(errors, match, total)) << errors;
    EXPECT_EQ(std::stoul(match[1]), deleted) << "the summary counts what went";
    EXPECT_EQ(errors.find("tarnwick:"), std::string::npos) << errors;
}

TEST(JobsTest, BadCountsAreUsageErrors)
{
    TempTree tree;
    tree.file("a.obj");
    for (const char* bad : {"0", "65", "-1", "x", "", "1.5", " 8", "8 ", "+8", "99999999999999999999"}) {
        ProcessResult result = RunTarnwick({"--jobs", bad, tree.root()});
        EXPECT_EQ(result.status, 2) << "'" << bad << "'";
        EXPECT_NE(result.err.find("bad number of jobs"), std::string::npos) << result.err;
    }
    ProcessResult missing = RunTarnwick({tree.root(), "-j"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("option '-j' needs a N"), std::string::npos) << missing.err;
    EXPECT_TRUE(tree.exists("a.obj"));
    for (const char* good : {"1", "64", "-j8", "--jobs=2", "--jo=3"}) {
        tree.file("a.obj");
        std::vector<std::string> args = {good};
        if (std::string(good).size() <= 2) args.insert(args.begin(), "-j");
        args.push_back(tree.root());
        ProcessResult result = RunTarnwick(args);
        EXPECT_EQ(result.status, 0) << good << ": " << result.err;
        EXPECT_FALSE(tree.exists("a.obj")) << good;
    }
}

namespace {

// `levels` nested folders named "d" in `top`, made through descriptors
// only: an a.obj every `every`
// levels, and at each level a folder "s" beside the next one, holding
// `beside` files.
bool MakeChain(const std::string& top, int levels, int every, int beside)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // The next level first: a tmpfs lists the newest entries first,
        // and "s" is to be cleaned before the walk goes deeper.
        int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (beside > 0 && ::mkdirat(fd, "s", 0755) == 0) {
            int s = ::openat(fd, "s", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int f = 0; f < beside; ++f)
                ::close(::openat(s, ("f" + Number(f) + ".obj").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ::close(s);
        }
        if (i % every == 0) ::close(::openat(fd, "a.obj", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::close(fd);
        fd = next;
    }
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Removes such a chain, `top` included, a level at a time from the top:
// its inner folder moves up beside it, and the emptied level goes.
void RemoveChain(const std::string& top)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    while (::fstatat(fd, "d", &info, AT_SYMLINK_NOFOLLOW) == 0) {
        ::unlinkat(fd, "d/a.obj", 0);  // what the run left
        if (::renameat(fd, "d/d", fd, "next") != 0) break;
        ::unlinkat(fd, "d", AT_REMOVEDIR);
        ::renameat(fd, "next", fd, "d");
    }
    ::unlinkat(fd, "d/a.obj", 0);
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    ::unlinkat(fd, "a.obj", 0);
    ::close(fd);
    ::rmdir(top.c_str());
}

}  // namespace

TEST(JobsTest, AShortageOfDescriptorsIsWaitedOutAsOnOneThread)
{
    // Folders left with deletions queued hold descriptors; a chain nearly
    // as deep as the limit then finds none for its next level, until the
    // deletions are done. Under a low limit the run on eight threads waits
    // for them and goes as deep as the run on one thread (which, in a
    // plain build, reaches the bottom with a few descriptors to spare).
    std::map<int, std::string> outputs;
    for (int jobs : {1, 8}) {
        TempTree tree;
        tree.folder("z");
        ASSERT_TRUE(MakeChain(tree.path("z"), 234, 10, 40));
        ProcessResult result = RunProcess(
            {"prlimit", "--nofile=240", TarnwickPath(), "--jobs", Number(jobs), tree.root()});
        outputs[jobs] = Replaced(result.out + result.err + "status " + Number(result.status), tree.root(), "ROOT");
    }
    EXPECT_EQ(outputs[8], outputs[1]);
    EXPECT_GT(SplitLines(outputs[1]).size(), 200u * 40u);
}

TEST(JobsTest, AHundredThousandLevelsEndAsOnOneThread)
{
    // Deeper than the descriptors go: the level that cannot be opened is
    // named, what lies above it is cleaned, on eight threads as on one.
    // In memory where there is a tmpfs: a disk takes long to make and
    // remove so many folders.
    struct stat shm;
    const bool inMemory = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0;
    std::unique_ptr<TempTree> tree = inMemory ? std::make_unique<TempTree>("/dev/shm") : std::make_unique<TempTree>();
    std::map<int, ProcessResult> results;
    for (int jobs : {1, 8}) {
        // A fresh chain each time: the order of a folder's entries is that of their making.
        tree->folder("z");
        ASSERT_TRUE(MakeChain(tree->path("z"), 100000, 500, 0));
        results[jobs] = RunTarnwick({"--jobs", Number(jobs), tree->root()});
        RemoveChain(tree->path("z"));
    }
    EXPECT_EQ(results[1].status, 1);
    EXPECT_NE(results[1].err, "");
    EXPECT_GT(SplitLines(results[1].out).size(), 10u);
    EXPECT_EQ(results[8].status, results[1].status);
    EXPECT_EQ(results[8].out, results[1].out);
    EXPECT_EQ(results[8].err, results[1].err);
}

TEST(JobsTest, FoldersListedAheadLeaveTheWalkTheDescriptorsItNeeds)
{
    // In memory, where folders are listed ahead of the walk on threads of
    // their own and held open for it: a chain nearly as deep as the limit,
    // with folders beside it to read ahead, ends as on one thread; and so
    // does a dry run of it, which lists ahead on several jobs too.
    struct stat shm;
    if (::stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    std::map<int, std::string> outputs;
    std::map<int, std::string> previews;
    for (int jobs : {1, 8}) {
        TempTree tree("/dev/shm");
        for (int w = 0; w < 150; ++w) tree.file("w" + Number(w) + "/inner/x.obj");
        tree.folder("z");
        ASSERT_TRUE(MakeChain(tree.path("z"), 234, 10, 40));
        const auto run = [&](std::vector<std::string> options) {
            std::vector<std::string> command = {"prlimit", "--nofile=240", TarnwickPath(), "--jobs", Number(jobs)};
            command.insert(command.end(), options.begin(), options.end());
            ProcessResult result = RunProcess(command);
            return Replaced(result.out + result.err + "status " + Number(result.status), tree.root(), "ROOT");
        };
        previews[jobs] = run({"-n", tree.root()});
        outputs[jobs] = run({tree.root()});
        RemoveChain(tree.path("z"));
    }
    EXPECT_EQ(outputs[8], outputs[1]);
    EXPECT_GT(SplitLines(outputs[1]).size(), 200u * 40u);
    EXPECT_EQ(previews[8], previews[1]);
    EXPECT_EQ(SplitLines(previews[1]).size(), SplitLines(outputs[1]).size());
}
