// SIGINT, SIGTERM and SIGHUP in the middle of a real run: the run deletes
// nothing more, and every file it deleted has its line on standard output
// and in the log file, and is counted in the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <regex>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "child_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

const int kFiles = 10000;

std::string FileName(int i) { return "f" + std::to_string(100000 + i) + ".obj"; }

// Many files in one folder: a run long enough to be caught in the middle.
void MakeFiles(const TempTree& tree)
{
    int dir = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < kFiles; ++i) {
        int fd = ::openat(dir, FileName(i).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) ADD_FAILURE() << "cannot make " << FileName(i);
        ::close(fd);
    }
    ::close(dir);
}

std::set<std::string> Deleted(const TempTree& tree)
{
    std::set<std::string> gone;
    for (int i = 0; i < kFiles; ++i)
        if (!tree.exists(FileName(i))) gone.insert(tree.path(FileName(i)));
    return gone;
}

enum class Output { Pipe, File };

struct SignalCase {
    const char* name;
    int signal;
    Output output;
    bool json;
    int second;  // another signal right after the first, or 0
    int jobs;    // threads that delete
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const SignalCase kCases[] = {
    {"IntToAPipe", SIGINT, Output::Pipe, false, 0, 1},
    {"IntToAFile", SIGINT, Output::File, false, 0, 1},
    {"TermToAPipe", SIGTERM, Output::Pipe, false, 0, 1},
    {"TermToAFile", SIGTERM, Output::File, false, 0, 1},
    {"HupToAPipe", SIGHUP, Output::Pipe, false, 0, 1},
    {"HupToAFile", SIGHUP, Output::File, false, 0, 1},
    {"JsonToAPipe", SIGTERM, Output::Pipe, true, 0, 1},
    {"IntThenTerm", SIGINT, Output::Pipe, false, SIGTERM, 1},
    {"IntToAPipeOnEightThreads", SIGINT, Output::Pipe, false, 0, 8},
    {"IntToAFileOnEightThreads", SIGINT, Output::File, false, 0, 8},
    {"JsonToAPipeOnEightThreads", SIGTERM, Output::Pipe, true, 0, 8},
    {"IntThenTermOnEightThreads", SIGINT, Output::Pipe, false, SIGTERM, 8},
};
// clang-format on

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }

// The path of each deletion the output lists, in order.
std::vector<std::string> ListedPaths(const std::string& out, bool json)
{
    std::vector<std::string> paths;
    const std::regex object(R"re(^\{"action":"delete","path":"([^"\\]*)".*"ok":true)re");
    for (const std::string& line : SplitLines(out)) {
        std::smatch match;
        if (!json && line.rfind("Deleting file ", 0) == 0)
            paths.push_back(line.substr(14));
        else if (json && std::regex_search(line, match, object))
            paths.push_back(match[1]);
    }
    return paths;
}

// Starts the run, signals it once it is well under way, and returns what
// it wrote to standard output, after its end.
std::string RunAndSignal(std::unique_ptr<ChildProcess>& child, const std::vector<std::string>& argv,
                         const SignalCase& c, ChildOptions options, const std::string& outFile)
{
    std::string out;
    if (c.output == Output::Pipe) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return out;
        options.stdoutFd = pipe[1];
        child = std::make_unique<ChildProcess>(argv, options);
        ::close(pipe[1]);
        // The first lines have come: the run is deleting, and it soon waits
        // on the full pipe, so the signal cannot come after its end.
        out = ReadToEnd(pipe[0], 1);
        child->Signal(c.signal);
        if (c.second) child->Signal(c.second);
        out += ReadToEnd(pipe[0]);
        ::close(pipe[0]);
    } else {
        int fd = ::open(outFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        options.stdoutFd = fd;
        child = std::make_unique<ChildProcess>(argv, options);
        // The first buffer of lines has reached the file: it is deleting.
        struct stat info {};
        while (::fstat(fd, &info) == 0 && info.st_size == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        child->Signal(c.signal);
        if (c.second) child->Signal(c.second);
        child->Wait();
        ::lseek(fd, 0, SEEK_SET);
        out = ReadToEnd(fd);
        ::close(fd);
    }
    return out;
}

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

}  // namespace

TEST_P(SignalTest, TheRunStopsAndReportsEveryDeletionItMade)
{
    const SignalCase& c = GetParam();
    TempTree tree, cwd, outside;
    outside.file("canary.obj", "keep");
    std::string out, errors;
    int status = -1;
    // Into a file nothing holds the run back: on a loaded machine it may
    // end before the signal comes, or, with several threads, be stopped
    // before any deletion handed out began. Such a run proves nothing; run again.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || status == 0 || Deleted(tree).empty()); ++attempt) {
        MakeFiles(tree);
        int err = ::memfd_create("stderr", MFD_CLOEXEC);
        ChildOptions options;
        options.cwd = cwd.root();
        options.stderrFd = err;
        std::vector<std::string> argv = {TarnwickPath(), "--jobs",    std::to_string(c.jobs),
                                         "--log-file",   "--summary", tree.root()};
        if (c.json) argv.insert(argv.begin() + 1, "--json");
        std::unique_ptr<ChildProcess> child;
        out = RunAndSignal(child, argv, c, options, outside.path("out"));
        ASSERT_TRUE(child);
        status = child->Wait();
        ::lseek(err, 0, SEEK_SET);
        errors = ReadToEnd(err);
        ::close(err);
    }

    EXPECT_EQ(status, 128 + c.signal) << errors;
    const std::set<std::string> deleted = Deleted(tree);
    EXPECT_GT(deleted.size(), 0u);
    EXPECT_LT(deleted.size(), static_cast<std::size_t>(kFiles)) << "the run was not stopped";

    // Every deletion has its line, each file is listed once, and the lines
    // that name files the stop then kept all come after those of the files
    // that went, and each has its answer. One thread, which deletes as it
    // logs, keeps at most the file of the last line; with more, the
    // deletions handed out and not yet begun stay too.
    const std::vector<std::string> listed = ListedPaths(out, c.json);
    const std::set<std::string> listedSet(listed.begin(), listed.end());
    EXPECT_EQ(listedSet.size(), listed.size()) << "a file listed twice";
    for (const std::string& path : deleted) EXPECT_EQ(listedSet.count(path), 1u) << "deleted without a line: " << path;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (deleted.count(listed[i])) {
            EXPECT_EQ(kept, 0u) << "a line in the middle names a file still there";
            continue;
        }
        ++kept;
        if (!c.json) {
            EXPECT_NE(out.find("\nStopped before deleting file " + listed[i] + "\n"), std::string::npos)
                << "kept with no answer: " << listed[i];
        }
    }
    if (!c.json) {
        std::size_t answers = 0;
        for (const std::string& line : SplitLines(out)) answers += line.rfind("Stopped before ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(answers, kept);
    }
    if (c.json) {
        EXPECT_EQ(kept, 0u) << "an object is written once its deletion has been made";
    }
    if (c.jobs == 1) {
        EXPECT_LE(kept, 1u);
    }

    // The log file holds every line of the run, and the summary counts it.
    const std::string log = cwd.read("Cleaning Log.txt");
    std::string expectedLog;
    for (const std::string& path : listed) expectedLog += "Deleting file " + path + "\r\n";
    if (c.json) {
        EXPECT_EQ(log.substr(0, expectedLog.size()), expectedLog);
    } else {
        std::string shown;
        for (const std::string& line : SplitLines(out)) shown += line + "\r\n";
        EXPECT_EQ(log, shown);
    }
    const std::string stopped = std::string("tarnwick: stopped by ") + SignalName(c.signal) + "\n";
    EXPECT_EQ(errors.rfind(stopped + "Deleted:\n", 0), 0u) << errors.substr(0, 300);
    const std::regex total(R"re(\n  Total +(\d+) files?)re");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(errors, match, total)) << errors;
    EXPECT_EQ(std::stoul(match[1]), deleted.size());
    if (c.json) {
        EXPECT_NE(out.find("{\"action\":\"error\",\"message\":\"stopped by SIGTERM\"}\n"), std::string::npos);
        EXPECT_NE(out.find(",\"status\":143}\n"), std::string::npos);
    }
    EXPECT_EQ(outside.read("canary.obj"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop in the first of several folders: the folders after it are not
// begun, and the one log file and summary hold what the run did.
TEST(SignalTest, AStopInOneFolderLeavesTheFoldersAfterItAlone)
{
    TempTree tree, later, cwd;
    later.file("later.obj", "keep");
    MakeFiles(tree);
    int err = ::memfd_create("stderr", MFD_CLOEXEC);
    ChildOptions options;
    options.cwd = cwd.root();
    options.stderrFd = err;
    const SignalCase c{"Int", SIGINT, Output::Pipe, false, 0, 1};
    std::unique_ptr<ChildProcess> child;
    const std::string out =
        RunAndSignal(child, {TarnwickPath(), "--jobs", "1", "--log-file", "--summary", tree.root(), later.root()}, c,
                     options, "");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Wait(), 130);
    ::lseek(err, 0, SEEK_SET);
    const std::string errors = ReadToEnd(err);
    ::close(err);
    EXPECT_EQ(errors.rfind("tarnwick: stopped by SIGINT\nDeleted:\n", 0), 0u) << errors.substr(0, 300);
    EXPECT_EQ(later.read("later.obj"), "keep");
    EXPECT_EQ(out.find(later.root()), std::string::npos);
    std::string expectedLog;
    for (const std::string& path : ListedPaths(out, false)) expectedLog += "Deleting file " + path + "\r\n";
    // The line the stop kept from its deletion, if any, is answered after it.
    std::string log = cwd.read("Cleaning Log.txt");
    const std::string answer = "Stopped before deleting file ";
    const std::size_t answered = log.find(answer);
    if (answered != std::string::npos) {
        EXPECT_NE(expectedLog.find("Deleting file " + log.substr(answered + answer.size())), std::string::npos) << log;
        log.erase(answered);
    }
    EXPECT_EQ(log, expectedLog);
    EXPECT_GT(Deleted(tree).size(), 0u);
}

// Under nohup, or in a background job of a script, a signal that the
// program was started with ignored stays ignored: the run goes on.
TEST(SignalTest, ASignalIgnoredFromTheStartIsLeftIgnored)
{
    TempTree tree, cwd;
    MakeFiles(tree);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ChildOptions options;
    options.cwd = cwd.root();
    options.stdoutFd = pipe[1];
    options.ignored = {SIGHUP};
    ChildProcess child({TarnwickPath(), tree.root()}, options);
    ::close(pipe[1]);
    std::string out = ReadToEnd(pipe[0], 1);
    child.Signal(SIGHUP);
    out += ReadToEnd(pipe[0]);
    ::close(pipe[0]);
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(SplitLines(out).size(), static_cast<std::size_t>(kFiles));
    EXPECT_TRUE(tree.listing().empty());
}
