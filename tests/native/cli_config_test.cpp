// tarnwick's config file: options one a line before the command line's
// own, where it is looked for, --no-config, and the lines it refuses, each
// named with the file and the line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

// A project whose every file some option keeps.
void MakeProject(const TempTree& tree)
{
    // Each category has its own witness: --skip=intermediate keeps a.obj, debugging keeps b.pdb
    // and output keeps c.exe, so what is left tells which option took effect.
    tree.file("p/a.obj");
    tree.file("p/b.pdb");
    tree.file("p/c.exe");
    tree.file("p/third_party/lib.obj");
    // Goes for the folder it lies in, not for its extension: --skip output spares c.exe but not
    // this one.
    tree.file("p/Debug/x.txt");
    tree.file("p/keep.cpp");
}

ProcessResult WithConfig(const TempTree& tree, const std::string& config, std::vector<std::string> args)
{
    // The file lies beside p, not in it, so a run on p never walks it, but it does show up in
    // tree.listing().
    tree.file("config", config);
    TarnwickRun run;
    run.args = std::move(args);
    run.env = {"TARNWICK_CONFIG=" + tree.path("config")};
    return RunTarnwick(run);
}

TEST(ConfigTest, ItsOptionsComeBeforeTheCommandLinesWhichWin)
{
    // The logs go to a second tree, which keeps them out of the listing compared below.
    TempTree tree, cwd;
    MakeProject(tree);
    // One line for each spelling the file may use: comments and empty lines are passed over, outer
    // blanks and a CR are dropped, a value follows either '=' or a blank, and the last line counts
    // without its newline.
    const std::string config = "# kept for every run\n"
                               "\n"
                               "  --exclude=third_party/**  \n"
                               "\t--skip output\r\n"
                               "--log-file=" +
                               cwd.path("from-config.log") +
                               "\n"
                               "   # indented comment\n"
                               "--jobs=4";  // no line end at the end
    ProcessResult result = WithConfig(tree, config,
                                      {"--skip", "debugging", "--log-file=" + cwd.path("typed.log"), "--jobs", "2",
                                       tree.path("p")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // --exclude and --skip add up; the typed --log-file wins.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"config", "p/", "p/b.pdb", "p/c.exe", "p/keep.cpp",
                                                        "p/third_party/", "p/third_party/lib.obj"}));
    // The losing log must not even be created, so the run may open its log only once the typed
    // options have been applied over the file's.
    EXPECT_FALSE(cwd.exists("from-config.log"));
    EXPECT_TRUE(cwd.exists("typed.log"));
}

// The threads of the process `pid` (its Threads: line in /proc).
int ThreadsOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // "Threads:" is 8 characters long and std::stoi skips the tab after it, so "Threads:\t5" gives
    // 5.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    // No such line, or no such process: -1 equals none of the expected counts, so the comparison
    // fails instead of passing by chance.
    return -1;
}

// Which --jobs won shows in the run's threads: the walk's own and one per
// job (one job deletes on the walk's thread), counted while the run waits
// on a full pipe, with every worker started by then.
TEST(ConfigTest, ATypedJobsWinsOverTheConfigFiles)
{
    struct Case {
        std::vector<std::string> typed;
        int threads;
    };
    for (const Case& c : {Case{{}, 1 + 4}, Case{{"--jobs", "2"}, 1 + 2}, Case{{"-j1"}, 1}}) {
        TempTree tree;
        // A deleted file prints "Deleting file ", its path and a newline, over 50 bytes; 3000 of
        // them make more than 150,000, well above the 65,536 a Linux pipe usually holds, so the
        // run must block before it is done.
        for (int i = 0; i < 3000; ++i) tree.file("p/a-file-with-a-name-long-enough-" + std::to_string(i) + ".obj");
        tree.file("config", "--jobs=4\n");
        // env sets the variable and then execs tarnwick in the same process, so child.pid() below
        // is tarnwick's own pid and ThreadsOf counts the right threads.
        std::vector<std::string> argv = {"env", "TARNWICK_CONFIG=" + tree.path("config"), TarnwickPath(), "-y"};
        argv.insert(argv.end(), c.typed.begin(), c.typed.end());
        argv.push_back(tree.path("p"));
        int pipe[2];
        // Close-on-exec keeps the child from inheriting these two descriptors as they are; it
        // should hold the write end as its standard output only.
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        ChildOptions options;
        options.stdoutFd = pipe[1];
        // This process gives up its own write end right after the start: as long as it held one,
        // reading pipe[0] would never meet the end of the file.
        ChildProcess child(argv, options);
        ::close(pipe[1]);
        const int capacity = ::fcntl(pipe[0], F_GETPIPE_SZ);
        int held = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // FIONREAD gives the bytes waiting unread. Once they equal the capacity, the next write
        // blocks and the threads stay to be counted; the deadline ends the wait for a run that
        // stops early or prints too little.
        while (::ioctl(pipe[0], FIONREAD, &held) == 0 && held < capacity && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(held, capacity) << "the run never filled its pipe";
        EXPECT_EQ(ThreadsOf(child.pid()), c.threads) << ::testing::PrintToString(c.typed);
        // Draining comes before Wait: the child is blocked on the full pipe and could not exit
        // while nobody reads it.
        ReadToEnd(pipe[0]);
        ::close(pipe[0]);
        EXPECT_EQ(child.Wait(), 0);
    }
}

TEST(ConfigTest, NoConfigSkipsItAndAByteOrderMarkIsNoOption)
{
    TempTree tree;
    MakeProject(tree);
    // --bogus in the file is a usage error with status 2 (the Unknown row below), so status 0
    // shows that the file's lines were not applied.
    ProcessResult skipped = WithConfig(tree, "--bogus\n", {"--no-config", "--dry-run", "--quiet", tree.path("p")});
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    // The three bytes are the UTF-8 byte order mark. Left on the line, they would stand before the
    // dashes and the line would not read as an option.
    ProcessResult marked = WithConfig(tree, "\xEF\xBB\xBF--exclude=*.obj\n", {"--dry-run", tree.path("p")});
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out.find(".obj"), std::string::npos) << marked.out;
}

struct BadLine {
    // Becomes the end of the gtest name, so it must be unique among the rows and hold letters,
    // digits or underscores only.
    const char* name;
    // A std::string because one row holds a NUL byte. That row gives its length, 9 + 8 + 1 + 18 =
    // 36; built from the bare literal, it would end at the NUL after 17 bytes.
    std::string config;
    std::string message;  // after "tarnwick: CONFIG:"
};

// clang-format off
const BadLine kBadLines[] = {
    {"Unknown", "--modern\n--bogus\n", "2: unknown option '--bogus'"},
    {"BadValue", "# jobs\n--jobs=99\n", "2: bad number of jobs '99': a whole number from 1 to 64"},
    {"MissingValue", "\n\n--skip\n", "3: option '--skip' needs a CATEGORY"},
    {"ValueOfAFlag", "--modern=yes\n", "1: option '--modern' takes no value"},
    {"Directory", "--modern\n~/src/game\n", "2: '~/src/game' is no option: the config file holds options only, DIRECTORY goes on the command line"},
    {"DirectoryAfterAFlag", "--modern game\n", "1: 'game' is no option: the config file holds options only, DIRECTORY goes on the command line"},
    {"EndOfOptions", "--\n", "1: '--' is no option: the config file holds options only, DIRECTORY goes on the command line"},
    {"IncludeTracked", "--include-tracked\n", "1: --include-tracked deletes more than the defaults: it must be typed on the command line"},
    {"IncludeTrackedShortened", "--include-t\n", "1: --include-tracked deletes more than the defaults: it must be typed on the command line"},
    {"IncludeUntracked", "--include-untracked\n", "1: --include-untracked deletes more than the defaults: it must be typed on the command line"},
    {"CrossFileSystems", "--cross-file-systems\n", "1: --cross-file-systems deletes more than the defaults: it must be typed on the command line"},
    {"Help", "-h\n", "1: --help belongs on the command line, not in the config file"},
    {"NoConfig", "--no-config\n", "1: --no-config belongs on the command line, not in the config file"},
    // What follows a NUL byte is no part of the line's option: a line of
    // options after it would otherwise be dropped in silence.
    {"NulByte", std::string("--modern\n--jobs=4\0--include-tracked\n", 36), "2: the line holds a NUL byte, which no option can"},
};
// clang-format on

void PrintTo(const BadLine& line, std::ostream* out) { *out << line.name; }

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLineTest, IsAUsageErrorThatNamesTheFileAndLineAndTouchesNothing)
{
    TempTree tree;
    MakeProject(tree);
    ProcessResult result = WithConfig(tree, GetParam().config, {tree.path("p")});
    const std::vector<std::string> before = tree.listing();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarnwick: " + tree.path("config") + ":" + GetParam().message + " (try 'tarnwick --help')\n");
    EXPECT_EQ(tree.listing(), before);
    // Typed, the options the file refuses are taken.
    ProcessResult help = WithConfig(tree, GetParam().config, {"--help"});
    EXPECT_EQ(help.status, 0) << "--help needs no good config file";
}

INSTANTIATE_TEST_SUITE_P(Lines, BadLineTest, ::testing::ValuesIn(kBadLines),
                         [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(ConfigTest, ItIsLookedForInTarnwickConfigThenXdgConfigHomeThenHome)
{
    TempTree tree, home;
    MakeProject(tree);
    // Each place skips another category, so the one file missing from the dry run's output tells
    // which config was read.
    home.file("xdg/tarnwick/config", "--skip=intermediate\n");
    home.file(".config/tarnwick/config", "--skip=debugging\n");
    home.file("named", "--skip=output\n");
    const struct {
        std::vector<std::string> env;
        std::string kept;
    } cases[] = {
        {{"HOME=" + home.root(), "XDG_CONFIG_HOME=" + home.path("xdg"), "TARNWICK_CONFIG=" + home.path("named")},
         "p/c.exe"},
        {{"HOME=" + home.root(), "XDG_CONFIG_HOME=" + home.path("xdg")}, "p/a.obj"},
        {{"HOME=" + home.root(), "XDG_CONFIG_HOME="}, "p/b.pdb"},
        // A relative XDG_CONFIG_HOME is not one.
        {{"HOME=" + home.root(), "XDG_CONFIG_HOME=xdg"}, "p/b.pdb"},
    };
    // The rows take away the places in order of rank: with all three set the named file wins,
    // without it XDG_CONFIG_HOME does, and an empty or relative XDG_CONFIG_HOME falls through to
    // .config below HOME.
    for (const auto& c : cases) {
        TarnwickRun run;
        run.lookUpConfig = true;
        run.env = c.env;
        run.args = {"--dry-run", tree.path("p")};
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find(c.kept), std::string::npos) << c.kept << "\n" << result.out;
        // Guards the check above: no category skipped here spares this file, so its line proves
        // that the run did list files and the absence means something.
        EXPECT_NE(result.out.find("p/Debug/x.txt"), std::string::npos) << result.out;
    }
}

TEST(ConfigTest, AMissingFileIsFineUnlessTarnwickConfigNamesIt)
{
    TempTree tree, home;
    MakeProject(tree);
    TarnwickRun run;
    run.lookUpConfig = true;
    // HOME is an empty folder, so the lookup finds no file, and the run must say nothing about it.
    run.env = {"HOME=" + home.root()};
    run.args = {"--dry-run", "--quiet", tree.path("p")};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");

    run.env.push_back("TARNWICK_CONFIG=" + home.path("typo"));
    ProcessResult named = RunTarnwick(run);
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, "tarnwick: cannot read the config file " + home.path("typo") +
                             ": No such file or directory (try 'tarnwick --help')\n");
    // Set but empty: no config file at all.
    home.file(".config/tarnwick/config", "--bogus\n");
    // back() is the TARNWICK_CONFIG entry pushed above. The file now below HOME holds --bogus, so
    // status 0 shows that the empty value ends the lookup instead of passing on to HOME.
    run.env.back() = "TARNWICK_CONFIG=";
    EXPECT_EQ(RunTarnwick(run).status, 0);
}

TEST(ConfigTest, AFileThatCannotBeReadIsAnError)
{
    TempTree tree;
    MakeProject(tree);
    tree.file("unreadable", "--modern\n");
    tree.chmod("unreadable", 0);
    tree.folder("folder");
    // Opening a FIFO for reading waits for a writer, and none ever comes here: a run that opened
    // it plainly would hang instead of failing.
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0644), 0);
    const std::vector<std::string> before = tree.listing();
    const struct {
        std::string name, reason;
    } cases[] = {{"unreadable", "Permission denied"}, {"folder", "it is a folder"}, {"fifo", "it is no regular file"}};
    for (const auto& c : cases) {
        TarnwickRun run;
        // Root may read a file of mode 0, so with root's rights the "Permission denied" case would
        // not arise.
        run.unprivileged = true;
        run.env = {"TARNWICK_CONFIG=" + tree.path(c.name)};
        run.args = {tree.path("p")};
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_EQ(result.err, "tarnwick: cannot read the config file " + tree.path(c.name) + ": " + c.reason +
                                  " (try 'tarnwick --help')\n");
    }
    tree.chmod("unreadable", 0644);
    // The runs above were no dry runs, so the unchanged listing shows that each stopped before it
    // deleted anything in p.
    EXPECT_EQ(tree.listing(), before);
}

TEST(ConfigTest, ItsExcludesApplyWhereTheyLieAndGoUnnamedWhenTheyMatchNothing)
{
    TempTree tree;
    MakeProject(tree);
    tree.file("other/a.obj");
    // Kept for one tree, the pattern is no error in another.
    ProcessResult result = WithConfig(tree, "--exclude=" + tree.path("p") + "\n--exclude=*.none\n",
                                      {"--dry-run", "--exclude=*.typed", tree.path("other")});
    // Typed, an absolute pattern outside DIRECTORY is refused with status 2; from the config file
    // the one for p must pass, since the same file serves runs on other trees.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Would delete file " + tree.path("other/a.obj") + "\n");
    // Neither '*.none' nor '*.typed' matched, yet only the typed one is named: a pattern kept for
    // all runs would otherwise bring a message in most of them.
    EXPECT_EQ(result.err, "tarnwick: --exclude '*.typed' matched nothing\n");
}

}  // namespace
