// tarnwick --dry-run: the same walk as a real run, the lines with their
// verbs changed, and nothing on disk changed; and a standard output that
// closes early (`tarnwick ... | head -1`).
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "temp_tree.h"
#include "tarnwick_process.h"

namespace {

// A project with every kind of entry the walk treats differently: files of
// each category and near misses, a purged Debug with nested folders and a
// Release inside it, a walked folder, a link to a folder inside Debug.
void MakeProject(const TempTree& tree, const TempTree& outside)
{
    // Carries a by-product's extension, so a walk that followed the link out of the tree would
    // delete it and the later comparison of `outside` would show that.
    outside.file("victim.obj");
    // Sizes follow the length of the whole relative path: "a.obj" gets 5 * 7 = 35 bytes,
    // "Debug/x.txt" 77. The names hold no space, because the test cuts each snapshot entry at its
    // first one.
    for (const char* file : {"a.obj", "b.pdb", "c.bsc", "d.map", "e.exe", "f.scc", "g.o", "keep.cpp", "notes.obj.txt",
                             "Debug/x.txt", "Debug/sub/deep/y.bin", "Debug/Release/z.lib", "src/h.ilk", "src/main.c",
                             "src/Release/r.dll", "src/Releases/s.idb", "src/Releases/stay.h"})
        tree.file(file, std::string(std::strlen(file) * 7, 'x'));
    tree.folder("Debug/empty");
    tree.link("src/outside-link", outside.root());
}

struct PreviewCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> flags;
};

// Found by gtest through the argument's namespace; without it a failure would print the struct's
// raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

const PreviewCase kPreviewCases[] = {
    {"Defaults", {}},
    {"KeepEmpty", {"--keep-empty"}},
    {"NoDebug", {"--no-debug"}},
    {"NoFolders", {"--no-debug", "--no-release"}},
    {"SkipSome", {"--skip", "output", "--skip", "intermediate"}},
    {"WithSummaryAndAge", {"--summary", "--older-than", "1h"}},
};

class PreviewTest : public ::testing::TestWithParam<PreviewCase> {};

// Turns a line of the dry run into the one the real run must write: "Would delete file /t/a.obj"
// becomes "Deleting file /t/a.obj".
std::string RealVerb(std::string line)
{
    // Only the first pair spells its type, since a nested brace list deduces nothing. `rfind` from
    // position 0 matches a prefix only, so the same words later in a path stay as they are.
    for (const auto& [would, real] : {std::pair<std::string, std::string>{"Would delete file ", "Deleting file "},
                                      {"Would remove directory ", "Removing directory "}})
        if (line.rfind(would, 0) == 0) return real + line.substr(would.size());
    // ASSERT_* cannot be used in a function that returns a value; this records the failure and
    // goes on.
    ADD_FAILURE() << "not a preview line: " << line;
    return line;
}

}  // namespace

TEST_P(PreviewTest, ADryRunListsWhatTheRealRunDoesAndChangesNothing)
{
    TempTree tree, outside, cwd;
    MakeProject(tree, outside);
    // Old enough for the age limit of one case.
    for (const std::string& entry : Snapshot(tree.root()))
        SetModified(tree.path(entry.substr(0, entry.find(' '))), std::time(nullptr) - 7200);
    // Taken after the times were set two hours back, past the one-hour limit, so that change is
    // not blamed on the dry run.
    const std::vector<std::string> before = Snapshot(tree.root());
    const std::vector<std::string> outsideBefore = Snapshot(outside.root());

    TarnwickRun preview;
    preview.args = GetParam().flags;
    // Kept first so that the real run can drop it with `erase(begin())` and share every other
    // argument.
    preview.args.insert(preview.args.begin(), "--dry-run");
    preview.args.push_back(tree.root());
    preview.process.cwd = cwd.root();
    ProcessResult dry = RunTarnwick(preview);
    // Fatal, so the real run never starts after a failed preview. The dry run has to go first: the
    // real one uses up the tree.
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(Snapshot(tree.root()), before) << "the dry run changed the tree";
    EXPECT_TRUE(cwd.listing().empty()) << "no log file without --log-file";

    TarnwickRun real = preview;
    real.args.erase(real.args.begin());
    ProcessResult done = RunTarnwick(real);
    ASSERT_EQ(done.status, 0) << done.err;
    std::vector<std::string> expected;
    for (const std::string& line : SplitLines(dry.out)) expected.push_back(RealVerb(line));
    // Two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(SplitLines(done.out), expected);
    EXPECT_EQ(Snapshot(outside.root()), outsideBefore);
    // The figures of both runs agree too; only the heading differs.
    if (!dry.err.empty()) {
        // Compares from the end of the first line on. Both texts need a newline, as `substr`
        // throws when given `npos`.
        EXPECT_EQ(dry.err.substr(dry.err.find('\n')), done.err.substr(done.err.find('\n')));
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, PreviewTest, ::testing::ValuesIn(kPreviewCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST without the fixture's parameter; the parameterised ones are registered apart, as
// Flags/PreviewTest.
TEST(PreviewTest, ADryRunWritesTheLogFileOnlyWhenAskedAndThenWithItsOwnLines)
{
    TempTree tree, cwd;
    tree.file("a.obj");
    tree.file("Release/b.txt");
    TarnwickRun run;
    run.args = {"-n", "--log-file", tree.root()};
    run.process.cwd = cwd.root();
    ProcessResult result = RunTarnwick(run);
    ASSERT_EQ(result.status, 0) << result.err;
    std::string expected;
    // The log ends its lines with CR LF where standard output has a bare LF.
    for (const std::string& line : SplitLines(result.out)) expected += line + "\r\n";
    EXPECT_EQ(cwd.read("Cleaning Log.txt"), expected);
    // The equality above would hold for real verbs or two empty texts too; this pins the preview's
    // wording.
    EXPECT_NE(expected.find("Would remove directory " + tree.path("Release") + "\r\n"), std::string::npos);
    EXPECT_TRUE(tree.exists("a.obj"));
    EXPECT_TRUE(tree.exists("Release/b.txt"));
}

namespace {

// A status of -1 means that nothing was started; a death by signal n shows as 128 + n, so SIGPIPE
// (13) gives 141.
struct PipedResult {
    int status = -1;
    std::string firstLine;
    std::string err;
};

// Runs tarnwick with its standard output into a one-page pipe, reads the
// first line, then closes the pipe as `head -1` does.
PipedResult RunIntoClosedPipe(const std::vector<std::string>& args)
{
    PipedResult result;
    int pipeFds[2];
    // Close-on-exec drops the child's copy of the read end. If it stayed open, the child would
    // block on the full pipe instead of getting a write error.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    ::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
    // A memory file never fills up like a pipe, so it can wait unread until the child has ended.
    int err = ::memfd_create("stderr", MFD_CLOEXEC);
    std::vector<std::string> argv = {TarnwickPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These point into the strings of `argv`, which must not change or go away before the exec.
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(err, 2);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // One byte at a time, so nothing past the first line is taken out of the pipe to make room for
    // more output.
    for (char c; ::read(pipeFds[0], &c, 1) == 1 && c != '\n';) result.firstLine += c;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    char buffer[4096];
    ::lseek(err, 0, SEEK_SET);
    // Parent and child share one file offset, which the child's writes left at the end; hence the
    // seek back first.
    for (ssize_t n; (n = ::read(err, buffer, sizeof buffer)) > 0;)
        result.err.append(buffer, static_cast<std::size_t>(n));
    ::close(err);
    return result;
}

// Runs tarnwick with `args` as a user the permissions hold for, its
// standard output and error into one pipe; what the pipe received.
std::string RunUnprivilegedIntoAPipe(const std::vector<std::string>& args, int& status)
{
    std::vector<std::string> argv = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", TarnwickPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return "pipe2 failed";
    ChildOptions options;
    options.stdoutFd = options.stderrFd = pipe[1];
    ChildProcess child(argv, options);
    ::close(pipe[1]);
    std::string piped = ReadToEnd(pipe[0]);
    ::close(pipe[0]);
    status = child.Wait();
    return piped;
}

}  // namespace

TEST(ClosedOutputTest, ADryRunEndsQuietly)
{
    TempTree tree;
    // At 18 bytes for "Would delete file " alone, 3000 lines come to 54000 bytes, far beyond the
    // 4096 of the pipe.
    for (int i = 0; i < 3000; ++i) tree.file("f" + std::to_string(i) + ".obj", "");
    const std::vector<std::string> before = Snapshot(tree.root());
    for (const auto& flags : {std::vector<std::string>{"--dry-run"}, std::vector<std::string>{"--dry-run", "--json"}}) {
        std::vector<std::string> args = flags;
        args.push_back(tree.root());
        PipedResult result = RunIntoClosedPipe(args);
        // Being killed by SIGPIPE would give 141 here.
        EXPECT_EQ(result.status, 1) << "no signal, no crash";
        EXPECT_EQ(result.err, "") << "nothing to shout about";
        EXPECT_NE(result.firstLine.find(tree.root()), std::string::npos) << result.firstLine;
    }
    EXPECT_EQ(Snapshot(tree.root()), before);
}

TEST(ClosedOutputTest, ARealRunStopsDeletingOnceItsLinesCannotBeWritten)
{
    TempTree tree;
    const int files = 5000;
    for (int i = 0; i < files; ++i) tree.file("f" + std::to_string(i) + ".obj", "");
    PipedResult result = RunIntoClosedPipe({"--summary", tree.root()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.firstLine.rfind("Deleting file " + tree.root() + "/f", 0), 0u) << result.firstLine;
    // What the one-page pipe and one buffer held went, and nothing after.
    std::size_t left = tree.listing().size();
    EXPECT_GT(left, static_cast<std::size_t>(files) - 1000) << "the run went on deleting";
    // The summary still tells what went; no error line for the pipe.
    EXPECT_EQ(result.err.rfind("Deleted:\n", 0), 0u) << result.err;
    const std::size_t gone = files - left;
    EXPECT_NE(result.err.find(" " + std::to_string(gone) + (gone == 1 ? " file " : " files")), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("tarnwick:"), std::string::npos) << result.err;
}

// A dry run written to a file gathers its lines into large blocks; what
// lands in the file is what a pipe receives line by line, byte for byte,
// a message on the shared standard error in its place among the lines,
// and with --json and the summary too. (The captured output of RunTarnwick
// is a file in memory: a regular file.)
TEST(DryRunFileTest, ItsFileHoldsWhatAPipeReceivesInTheSameOrder)
{
    TempTree tree;
    const std::string longName(120, 'n');
    for (const char* folder : {"a", "b", "c", "locked"})
        for (int i = 0; i < 400; ++i) tree.file(std::string(folder) + "/" + longName + std::to_string(i) + ".obj", "");
    tree.chmod("locked", 0);
    for (const auto& flags : {std::vector<std::string>{"--dry-run"}, std::vector<std::string>{"--dry-run", "--json"},
                              std::vector<std::string>{"--dry-run", "--summary"}}) {
        TarnwickRun run;
        run.args = flags;
        run.args.push_back(tree.root());
        run.unprivileged = true;
        run.process.mergeErr = true;
        const ProcessResult filed = RunTarnwick(run);

        int status = 0;
        const std::string piped = RunUnprivilegedIntoAPipe(run.args, status);
        EXPECT_EQ(status, 1) << "the locked folder";

        EXPECT_EQ(filed.status, 1) << flags.back();
        EXPECT_GT(piped.size(), std::size_t{3} * 64 * 1024) << "several blocks";
        EXPECT_NE(piped.find("cannot list folder " + tree.path("locked")), std::string::npos) << piped;
        EXPECT_TRUE(filed.out == piped) << flags.back();
    }
    tree.chmod("locked", 0755);
}

// A deleting run written to a file gathers its lines in blocks of the size
// the run time would buffer in; the file holds what a pipe receives, byte
// for byte, a message on the shared standard error in its place among the
// lines, and the same files went.
TEST(DeletingRunFileTest, ItsFileHoldsWhatAPipeReceivesInTheSameOrder)
{
    TempTree tree;
    const std::string longName(120, 'n');
    const auto make = [&] {
        for (const char* folder : {"a", "b", "c", "locked"})
            for (int i = 0; i < 200; ++i)
                tree.file(std::string(folder) + "/" + longName + std::to_string(i) + ".obj", "");
        tree.chmod("locked", 0);
    };
    make();
    TarnwickRun run;
    run.args = {"--jobs", "1", tree.root()};
    run.unprivileged = true;
    run.process.mergeErr = true;
    const ProcessResult filed = RunTarnwick(run);
    tree.chmod("locked", 0755);
    EXPECT_FALSE(tree.exists("a/" + longName + "0.obj"));
    EXPECT_TRUE(tree.exists("locked/" + longName + "0.obj"));

    make();
    int status = 0;
    const std::string piped = RunUnprivilegedIntoAPipe(run.args, status);
    EXPECT_EQ(status, 1) << "the locked folder";
    tree.chmod("locked", 0755);

    EXPECT_EQ(filed.status, 1);
    EXPECT_GT(piped.size(), std::size_t{16} * 4096) << "several blocks";
    EXPECT_NE(piped.find("cannot list folder " + tree.path("locked")), std::string::npos) << piped;
    EXPECT_TRUE(filed.out == piped);
    EXPECT_FALSE(tree.exists("b/" + longName + "0.obj"));
}
