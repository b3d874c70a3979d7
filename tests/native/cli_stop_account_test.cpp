// A run stopped in the middle, on one thread and on several: every line
// of its log is checked against the tree left behind. A `Deleting file`
// line's file is gone, or its failure is named, or a `Stopped before
// deleting file` line answers it; a `Removing directory` line likewise.
// With --trash the same holds of `Trashing file` and `Trashing directory`
// lines, and what left the tree is in the trash. The stops: SIGINT,
// SIGTERM and SIGHUP at random moments, a reader that goes away after one
// line (`| head -1`), a full disk (/dev/full); text and JSON.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

// Projects, each with loose object files and a Debug folder (with a
// subfolder) of as many: some 20,000 files, enough to be stopped mid-run.
const int kProjects = 40;
const int kFilesEach = 250;

void MakeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) ADD_FAILURE() << "cannot make " << path;
    if (fd >= 0 && ::write(fd, "abc", 3) != 3) ADD_FAILURE() << "cannot write " << path;
    ::close(fd);
}

void MakeTree(const TempTree& tree)
{
    for (int p = 0; p < kProjects; ++p) {
        const std::string project = tree.path("p" + std::to_string(p));
        ::mkdir(project.c_str(), 0755);
        ::mkdir((project + "/Debug").c_str(), 0755);
        ::mkdir((project + "/Debug/sub").c_str(), 0755);
        for (int f = 0; f < kFilesEach; ++f) {
            MakeFile(project + "/f" + std::to_string(f) + ".obj");
            MakeFile(project + (f % 5 == 0 ? "/Debug/sub/" : "/Debug/") + "g" + std::to_string(f) + ".pdb");
        }
    }
}

int FilesGone(const TempTree& tree)
{
    int gone = 0;
    for (int p = 0; p < kProjects; ++p) {
        const std::string project = "p" + std::to_string(p);
        for (int f = 0; f < kFilesEach; ++f) {
            gone += tree.exists(project + "/f" + std::to_string(f) + ".obj") ? 0 : 1;
            gone += tree.exists(project + (f % 5 == 0 ? "/Debug/sub/" : "/Debug/") + "g" + std::to_string(f) + ".pdb")
                        ? 0
                        : 1;
        }
    }
    return gone;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The files at any depth below `folder`.
int FilesBelow(const std::string& folder)
{
    static int count;
    count = 0;
    ::nftw(
        folder.c_str(),
        [](const char*, const struct stat*, int type, struct FTW*) {
            if (type == FTW_F) ++count;
            return 0;
        },
        16, FTW_PHYS);
    return count;
}

// The words of each kind of line, deleting or moving to the trash.
struct Kinds {
    const char* action;
    const char* answer;
    const char* failure;  // before the path; what follows it ends in ": "
    const char* failureEnd;
};

const Kinds kDeleting[2] = {{"Deleting file ", "Stopped before deleting file ", "tarnwick: cannot delete file ", ": "},
                            {"Removing directory ", "Stopped before removing directory ",
                             "tarnwick: cannot remove directory ", ": "}};
const Kinds kTrashing[2] = {{"Trashing file ", "Stopped before trashing file ", "tarnwick: cannot move ",
                             " to the trash: "},
                            {"Trashing directory ", "Stopped before trashing directory ", "tarnwick: cannot move ",
                             " to the trash: "}};

// Whether `errors` names the failure of `path`, or with the trash of a
// folder above it, which its files stayed with.
bool FailureNamed(const std::string& errors, const Kinds& kind, std::string path, bool trash)
{
    for (;;) {
        if (errors.find(kind.failure + path + kind.failureEnd) != std::string::npos) return true;
        const std::size_t slash = path.rfind('/');
        if (!trash || slash == std::string::npos || slash == 0) return false;
        path.resize(slash);
    }
}

struct Answers {
    std::size_t files = 0;    // `Stopped before deleting file` lines
    std::size_t folders = 0;  // `Stopped before removing directory` lines
    std::size_t actions = 0;  // action lines
};

// Every line of `lines` (the log file's) checked against the tree, with
// the failures named on standard error. The answers come after every
// action line: after a stop nothing more is logged.
Answers CheckEveryLine(const std::vector<std::string>& lines, const std::string& errors, bool trash)
{
    const Kinds* kinds = trash ? kTrashing : kDeleting;
    std::map<std::string, bool> answered[2];  // each action line's path, and whether it has its answer
    Answers answers;
    for (const std::string& line : lines) {
        bool known = false;
        for (int k = 0; k < 2; ++k) {
            if (StartsWith(line, kinds[k].action)) {
                known = true;
                EXPECT_EQ(answers.files + answers.folders, 0u) << "an action logged after the stop: " << line;
                EXPECT_TRUE(answered[k].emplace(line.substr(std::string(kinds[k].action).size()), false).second)
                    << "listed twice: " << line;
                ++answers.actions;
            } else if (StartsWith(line, kinds[k].answer)) {
                known = true;
                const std::string path = line.substr(std::string(kinds[k].answer).size());
                auto it = answered[k].find(path);
                if (it == answered[k].end()) {
                    ADD_FAILURE() << "an answer before its line, or to none: " << line;
                    continue;
                }
                EXPECT_FALSE(it->second) << "answered twice: " << line;
                it->second = true;
                EXPECT_TRUE(Exists(path)) << "not attempted, yet gone: " << line;
                ++(k == 0 ? answers.files : answers.folders);
            }
        }
        EXPECT_TRUE(known) << "a line of no known form: " << line;
    }
    for (int k = 0; k < 2; ++k) {
        for (const auto& [path, answer] : answered[k]) {
            if (answer || !Exists(path)) continue;
            EXPECT_TRUE(FailureNamed(errors, kinds[k], path, trash))
                << kinds[k].action << path << ": still there, with no failure and no answer";
        }
    }
    return answers;
}

// The JSON objects against the tree and the log's lines: each says what
// became of its entry; with `complete`, one per action line, in order.
void CheckObjects(const std::string& out, const std::vector<std::string>& lines, bool complete)
{
    const std::regex action(
        R"re(^\{"action":"(delete|remove|trash)",(?:"entry":"\w+",)?"path":"([^"\\]*)".*"ok":(true|false)(.*)\}$)re");
    std::vector<std::string> logged;
    for (const std::string& line : lines)
        if (StartsWith(line, "Deleting file ") || StartsWith(line, "Removing directory ") ||
            StartsWith(line, "Trashing file ") || StartsWith(line, "Trashing directory "))
            logged.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
    std::size_t objects = 0;
    for (const std::string& line : SplitLines(out)) {
        std::smatch match;
        if (!std::regex_match(line, match, action)) continue;
        const std::string path = match[2];
        const bool ok = match[3] == "true";
        const bool notAttempted = match[4] == ",\"outcome\":\"not_attempted\"";
        EXPECT_EQ(Exists(path), !ok) << line;
        if (!ok) {
            EXPECT_TRUE(notAttempted || StartsWith(match[4], ",\"error\":")) << line;
        }
        if (objects < logged.size()) {
            EXPECT_EQ(path, logged[objects]) << "the objects come in the order of the lines";
        }
        ++objects;
    }
    if (complete) {
        EXPECT_EQ(objects, logged.size()) << "an object for every line";
    }
}

enum class Stop { Signal, ReaderGone, FullDisk };

struct StopCase {
    const char* name;
    Stop stop;
    int signal;
    bool json;
    int jobs;
    bool trash = false;
    bool keepEmpty = false;  // --keep-empty: each subfolder of a build output folder goes on its own
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const StopCase kCases[] = {
    {"IntOnEightJobs", Stop::Signal, SIGINT, false, 8},
    {"TermOnEightJobs", Stop::Signal, SIGTERM, false, 8},
    {"HupOnEightJobs", Stop::Signal, SIGHUP, false, 8},
    {"IntJsonOnEightJobs", Stop::Signal, SIGINT, true, 8},
    {"TermJsonOnThreeJobs", Stop::Signal, SIGTERM, true, 3},
    {"IntOnOneJob", Stop::Signal, SIGINT, false, 1},
    {"HupJsonOnOneJob", Stop::Signal, SIGHUP, true, 1},
    {"ReaderGoneOnEightJobs", Stop::ReaderGone, 0, false, 8},
    {"ReaderGoneJsonOnEightJobs", Stop::ReaderGone, 0, true, 8},
    {"ReaderGoneOnOneJob", Stop::ReaderGone, 0, false, 1},
    {"FullDiskOnEightJobs", Stop::FullDisk, 0, false, 8},
    {"FullDiskJsonOnEightJobs", Stop::FullDisk, 0, true, 8},
    {"FullDiskOnOneJob", Stop::FullDisk, 0, false, 1},
    {"IntToTrash", Stop::Signal, SIGINT, false, 1, true},
    {"TermJsonToTrash", Stop::Signal, SIGTERM, true, 1, true},
    {"HupToTrash", Stop::Signal, SIGHUP, false, 1, true},
    {"ReaderGoneToTrash", Stop::ReaderGone, 0, false, 1, true},
    {"IntToTrashKeepingFolders", Stop::Signal, SIGINT, false, 1, true, true},
    {"ReaderGoneToTrashKeepingFolders", Stop::ReaderGone, 0, false, 1, true, true},
};
// clang-format on

class StopAccountTest : public ::testing::TestWithParam<StopCase> {};

// Runs tarnwick on `tree` and stops it as `c` says; its standard output
// (as far as it was read) and its exit status.
std::string RunAndStop(const StopCase& c, const std::vector<std::string>& argv, ChildOptions options,
                       std::size_t moment, int& status)
{
    std::string out;
    if (c.stop == Stop::FullDisk) {
        options.stdoutFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ChildProcess child(argv, options);
        status = child.Wait();
        ::close(options.stdoutFd);
        return out;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return out;
    options.stdoutFd = pipe[1];
    ChildProcess child(argv, options);
    ::close(pipe[1]);
    if (c.stop == Stop::ReaderGone) {
        for (char ch; ::read(pipe[0], &ch, 1) == 1 && ch != '\n';) out += ch;
        ::close(pipe[0]);
        status = child.Wait();
        return out;
    }
    // The run waits on the full pipe past what was read: the signal comes mid-run.
    out = ReadToEnd(pipe[0], moment);
    child.Signal(c.signal);
    out += ReadToEnd(pipe[0]);
    ::close(pipe[0]);
    status = child.Wait();
    return out;
}

}  // namespace

TEST_P(StopAccountTest, EveryLineHappenedFailedOrIsAnswered)
{
    const StopCase& c = GetParam();
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    TempTree tree, cwd, outside, data;  // data: $XDG_DATA_HOME, on the tree's file system
    outside.file("canary.obj", "keep");
    MakeTree(tree);
    // A moment between the first line and the last tenth of the run.
    const std::size_t moment = std::uniform_int_distribution<std::size_t>(1, c.json ? 2000000 : 1000000)(random);
    int err = ::memfd_create("stderr", MFD_CLOEXEC);
    ChildOptions options;
    options.cwd = cwd.root();
    options.stderrFd = err;
    std::vector<std::string> argv = {TarnwickPath(), "--jobs",    std::to_string(c.jobs),
                                     "--log-file",   "--summary", tree.root()};
    if (c.json) argv.insert(argv.begin() + 1, "--json");
    if (c.trash) {
        argv.insert(argv.begin() + 1, "--trash");
        if (c.keepEmpty) argv.insert(argv.begin() + 1, "--keep-empty");
        // env(1) runs tarnwick in its own place: the signals reach it.
        argv.insert(argv.begin(), {"env", "XDG_DATA_HOME=" + data.root()});
    }
    int status = -1;
    const std::string out = RunAndStop(c, argv, options, moment, status);
    ::lseek(err, 0, SEEK_SET);
    const std::string errors = ReadToEnd(err);
    ::close(err);

    EXPECT_EQ(status, c.stop == Stop::Signal ? 128 + c.signal : 1) << errors.substr(0, 400);
    const int gone = FilesGone(tree);
    EXPECT_LT(gone, 2 * kProjects * kFilesEach) << "the run was not stopped";
    std::vector<std::string> lines = SplitLines(cwd.read("Cleaning Log.txt"));
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    const Answers answers = CheckEveryLine(lines, errors, c.trash);
    // One thread, which deletes as it logs, has at most its last line to
    // answer; the trash logs a folder's files before it moves the folder.
    if (c.trash) {
        EXPECT_EQ(FilesBelow(data.path("Trash/files")), gone) << "what left the tree is in the trash";
    } else if (c.jobs == 1) {
        EXPECT_LE(answers.files + answers.folders, 1u);
    }
    // What standard output took is the log file's beginning, answers included.
    if (!c.json) {
        const std::vector<std::string> shown = SplitLines(out);
        ASSERT_LE(shown.size(), lines.size());
        for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], lines[i]) << i;
        if (c.stop == Stop::Signal) {
            EXPECT_EQ(shown.size(), lines.size());
        }
    } else {
        CheckObjects(out, lines, c.stop == Stop::Signal);
        if (c.stop == Stop::Signal) {
            EXPECT_NE(out.find(",\"not_attempted\":{\"files\":" + std::to_string(answers.files) +
                               ",\"folders\":" + std::to_string(answers.folders) + "}"),
                      std::string::npos)
                << out.substr(out.rfind('\n', out.size() - 2));
        }
    }

    // The counts: the summary's total is what went, and a signal's last
    // line counts what went and what was not attempted.
    const std::regex total(R"re(\n  Total +(\d+) files?)re");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(errors, match, total)) << errors.substr(0, 400);
    EXPECT_EQ(std::stoi(match[1]), gone);
    if (answers.files + answers.folders > 0) {
        EXPECT_NE(errors.find("  Not attempted (stopped): "), std::string::npos) << errors.substr(0, 600);
    }
    if (c.stop == Stop::Signal) {
        const std::regex last(
            c.trash
                ? R"re(tarnwick: interrupted after moving (\d+) files? \(.*\) and (\d+) folders? to the trash(; not attempted: (\d+) files? and (\d+) folders?)?\n$)re"
                : R"re(tarnwick: interrupted after deleting (\d+) files? \(.*\) and removing (\d+) folders?(; not attempted: (\d+) files? and (\d+) folders?)?\n$)re");
        ASSERT_TRUE(std::regex_search(errors, match, last))
            << errors.substr(errors.size() > 300 ? errors.size() - 300 : 0);
        EXPECT_EQ(std::stoi(match[1]), gone);
        EXPECT_EQ(match[3].matched, answers.files + answers.folders > 0);
        if (match[3].matched) {
            EXPECT_EQ(std::stoul(match[4]), answers.files);
            EXPECT_EQ(std::stoul(match[5]), answers.folders);
        }
    }
    EXPECT_EQ(outside.read("canary.obj"), "keep");
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAccountTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
