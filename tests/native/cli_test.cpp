// The tarnwick command line end to end: the built program on real trees.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <regex>

#include "cli_flag_cases.h"
#include "engine_run.h"
#include "run_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

using namespace cli_cases;

// Options that change only the working directory, for runs with relative paths or a log file under
// its usual name.
ProcessOptions At(const std::string& cwd)
{
    ProcessOptions options;
    options.cwd = cwd;
    return options;
}

// Exit status, standard output and standard error come back together in the result. Root's
// capabilities are kept, so tests that rely on refused permissions must use UnprivilegedTarnwick
// instead.
ProcessResult Tarnwick(std::vector<std::string> args, const ProcessOptions& options = {})
{
    TarnwickRun run;
    run.args = std::move(args);
    run.process = options;
    return RunTarnwick(run);
}

// Without the capabilities that let root list any folder.
ProcessResult UnprivilegedTarnwick(std::vector<std::string> args, const ProcessOptions& options = {})
{
    TarnwickRun run;
    run.args = std::move(args);
    run.process = options;
    run.unprivileged = true;
    return RunTarnwick(run);
}

// The ending follows each line, the last one included, and no lines give an empty text. Comparing
// output with its own lines joined again therefore also proves that the last line is ended.
std::string Join(const std::vector<std::string>& lines, const char* end)
{
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The names in `folder` in the order the file system lists them.
std::vector<std::string> ListingOrder(const std::string& folder)
{
    // Left unsorted on purpose. A folder that cannot be opened gives the same empty result as an
    // empty one, so callers must allow for that.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

void MakeProject(const TempTree& tree)
{
    for (const std::string& file : kProjectFiles) tree.file(file);
}

class CliFlagTest : public ::testing::TestWithParam<FlagCase> {};

}  // namespace

TEST_P(CliFlagTest, EachFlagChangesWhatIsCleaned)
{
    // Each case gets a fresh copy of the same project, so that what is left depends on its flags
    // alone.
    TempTree tree;
    MakeProject(tree);
    std::vector<std::string> args = GetParam().flags;
    args.push_back(tree.root());
    ProcessResult result = Tarnwick(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree.listing(), GetParam().left);
    // One line per deletion, each as the engine wrote it.
    std::vector<std::string> lines = SplitLines(result.out);
    // Splitting and joining must give the same bytes back, which fails if the last line has no
    // ending or if endings are mixed.
    EXPECT_EQ(result.out, Join(lines, kLineEnd.c_str()));
    // Checked both ways: a case that expects no lines must print none, and any other case must
    // print some. Without this the loop below would pass on empty output.
    EXPECT_EQ(lines.empty(), GetParam().lines == Lines::None) << result.out;
    for (const std::string& line : lines) EXPECT_TRUE(IsActionLine(line, GetParam().lines, tree.root(), '/')) << line;
    // The blocks of the engine's own lines; a preview's are worded otherwise.
    if (GetParam().lines == Lines::Deletions) ExpectSubtreeBlocks(lines);
}

// The case's name becomes part of the test's name, so it must be unique and hold only characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Flags, CliFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliTest, PrintsEachLineAsTheEngineWritesIt)
{
    TempTree tree;
    tree.file("Debug/sub/x.txt");
    ProcessResult result = Tarnwick({tree.root()});
    EXPECT_EQ(result.status, 0);
    // sub is removed without a line of its own: only the build output folder at the top of the
    // subtree is named, after the files in it.
    EXPECT_EQ(result.out,
              "Deleting file " + tree.path("Debug/sub/x.txt") + "\nRemoving directory " + tree.path("Debug") + "\n");
    EXPECT_EQ(result.err, "");
}

TEST(CliTest, FlagsMayFollowTheDirectory)
{
    TempTree tree;
    MakeProject(tree);
    ProcessResult result = Tarnwick({tree.root(), "--no-debug", "--skip", "output"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Debug/ stays because of --no-debug and e.exe because of --skip output, so both flags were
    // read although the directory came first.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/x.txt", "e.exe", "keep.cpp"}));
}

TEST(CliTest, ARelativeDirectoryIsPrintedAbsolute)
{
    TempTree tree;
    tree.file("proj/a.obj");
    // The argument is resolved against the child's working directory, not that of the test.
    ProcessResult result = Tarnwick({"proj"}, At(tree.root()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Deleting file " + tree.path("proj/a.obj") + "\n");
}

TEST(CliTest, TheLogFileRepeatsTheOutputWithCrLf)
{
    TempTree tree, cwd;
    MakeProject(tree);
    // An older and longer log: if it were not cut to nothing first, the end of the file would
    // still hold some of these letters.
    cwd.file("Cleaning Log.txt", std::string(5000, 'o'));
    ProcessResult result = Tarnwick({"--log-file", tree.root()}, At(cwd.root()));
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = SplitLines(result.out);
    // A fixed count, so that the comparison below cannot pass by matching an empty log with empty
    // output.
    EXPECT_EQ(lines.size(), 10u);
    // The same lines on both sides; only the line ending differs, CR LF in the file.
    EXPECT_EQ(cwd.read("Cleaning Log.txt"), Join(lines, "\r\n"));
}

TEST(CliTest, TheLogFileGoesWhereItsPathSays)
{
    TempTree tree, cwd;
    MakeProject(tree);
    // The folder is made beforehand; the test covers only a log path whose folder exists.
    cwd.folder("logs");
    ProcessResult result = Tarnwick({"--log-file=logs/run.txt", tree.root()}, At(cwd.root()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(cwd.read("logs/run.txt"), Join(SplitLines(result.out), "\r\n"));
    // The given path replaces the usual name rather than adding a second log.
    EXPECT_FALSE(cwd.exists("Cleaning Log.txt"));
    // The same refusals as for the usual name: never through a link.
    cwd.link("logs/link.txt", cwd.path("target.txt"));
    // The link's target does not exist, so opening through the link would create it. The first run
    // has already cleaned the tree, which leaves the refused log as the cause of status 1.
    ProcessResult linked = Tarnwick({"--log-file=" + cwd.path("logs/link.txt"), tree.root()});
    EXPECT_EQ(linked.status, 1);
    EXPECT_FALSE(cwd.exists("target.txt"));
}

TEST(CliTest, WithoutTheFlagNoLogFileIsWritten)
{
    TempTree tree, cwd;
    MakeProject(tree);
    ProcessResult result = Tarnwick({tree.root()}, At(cwd.root()));
    EXPECT_EQ(result.status, 0);
    // The working directory is a tree of its own and starts empty, so a log under any name would
    // be noticed.
    EXPECT_TRUE(cwd.listing().empty());
}

TEST(CliTest, AnEmptyLogGivesAnEmptyFile)
{
    TempTree tree, cwd;
    // Nothing here is to be deleted, so the run has no line to log.
    tree.file("keep.cpp");
    ProcessResult result = Tarnwick({"--log-file", tree.root()}, At(cwd.root()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(FileBytes(cwd.path("Cleaning Log.txt")), "");
}

TEST(CliTest, HelpAndVersion)
{
    ProcessResult help = Tarnwick({"--help"});
    EXPECT_EQ(help.status, 0);
    // A prefix test: rfind from position 0 matches nowhere but at the start.
    EXPECT_EQ(help.out.rfind(kUsageLine + kLineEnd, 0), 0u) << help.out;
    for (const std::string& word : kHelpWords) EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_EQ(help.err, "");
    // One screen of a terminal.
    std::vector<std::string> lines = SplitLines(help.out);
    // 24 rows of 80 columns, the classic terminal size. size() counts bytes, which equals columns
    // as long as the help is plain ASCII.
    EXPECT_LE(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;

    for (const std::string& flag : kVersionFlags) {
        ProcessResult version = Tarnwick({flag});
        EXPECT_EQ(version.status, 0) << flag;
        EXPECT_EQ(version.out, kVersionOutput) << flag;
        EXPECT_EQ(version.err, "") << flag;
    }
    // Each spelling of the flag must print exactly the text checked above.
    for (const std::string& flag : kHelpFlags) EXPECT_EQ(Tarnwick({flag}).out, help.out) << flag;
}

TEST(CliTest, BadUsageGetsAOneLineHintAndTouchesNothing)
{
    TempTree tree;
    MakeProject(tree);
    // All the cases share one tree, so a single listing before and after shows whether any of them
    // deleted something.
    const std::vector<std::string> before = tree.listing();
    for (const UsageCase& c : kUsageCases) {
        const std::string what = WithDirectory(c.message, tree.root());
        ProcessResult result = Tarnwick(WithDirectory(c.arguments, tree.root()));
        // Status 2 is for usage errors, while 1 means that a run started and something in it
        // failed.
        EXPECT_EQ(result.status, 2) << what;
        EXPECT_EQ(result.out, "") << what;
        EXPECT_EQ(result.err, UsageError(c, tree.root()));
    }
    EXPECT_EQ(tree.listing(), before);
}

// Refused before anything is opened: the log file is not written either.
TEST(CliTest, AnEmptyDirectoryIsAUsageError)
{
    TempTree cwd;
    // Would be deleted if the empty name were taken to mean the current directory.
    cwd.file("a.obj");
    cwd.file("Cleaning Log.txt", "old log\r\n");
    ProcessResult result = Tarnwick({"--log-file", ""}, At(cwd.root()));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarnwick: DIRECTORY is empty (try 'tarnwick --help')\n");
    EXPECT_EQ(cwd.read("Cleaning Log.txt"), "old log\r\n");
    EXPECT_TRUE(cwd.exists("a.obj"));
}

TEST(CliTest, DoubleDashEndsTheOptions)
{
    TempTree tree;
    // Folders whose names look like options, each with a file that shows whether it was really
    // cleaned.
    tree.file("--help/a.obj");
    tree.file("-x/b.obj");
    tree.file("-/c.obj");
    // Without the double dash this would print the help and delete nothing.
    ProcessResult help = Tarnwick({"--", "--help"}, At(tree.root()));
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, "Deleting file " + tree.path("--help/a.obj") + "\n");
    // Flags before the double dash still count as flags; only what follows it is taken as a name.
    ProcessResult dash = Tarnwick({"--keep-empty", "--", "-x"}, At(tree.root()));
    EXPECT_EQ(dash.out, "Deleting file " + tree.path("-x/b.obj") + "\n");
    ProcessResult lone = Tarnwick({"-"}, At(tree.root()));  // a lone dash is a name
    EXPECT_EQ(lone.out, "Deleting file " + tree.path("-/c.obj") + "\n");
}

TEST(CliTest, RefusesTheFileSystemRoot)
{
    TempTree tree;
    tree.link("root-link", "/");
    // Every category skipped and both folder switches off: were the refusal
    // to fail, the run would still delete nothing.
    const std::vector<std::string> harmless = {"--no-release", "--no-debug",   "--skip",  "compiling", "--skip",
                                               "debugging",    "--skip",       "linking", "--skip",    "output",
                                               "--skip",       "intermediate", "--skip",  "other"};
    // Different spellings of one folder: a comparison of the text with "/" would catch only the
    // first. The link is tried with and without a trailing slash, since the slash makes the system
    // follow it.
    for (const std::string& root : {std::string("/"), std::string("//"), std::string("/tmp/.."), std::string("/."),
                                    tree.path("root-link"), tree.path("root-link/")}) {
        std::vector<std::string> args = harmless;
        args.push_back(root);
        ProcessResult result = Tarnwick(args);
        EXPECT_EQ(result.status, 2) << root;
        EXPECT_EQ(result.out, "") << root;
        // The message repeats the argument as typed, not the folder it resolves to.
        EXPECT_EQ(result.err, "tarnwick: refusing to clean '" + root + "': it is the file system root\n");
    }
    // Relative spellings, resolved against the current directory.
    const std::vector<std::pair<std::string, std::string>> relative = {{".", "/"},
                                                                       {"../../../../../../..", tree.root()}};
    // The parent of the root is the root itself, so seven steps up reach it from any folder at
    // most seven levels deep, and extra steps do no harm.
    for (const auto& [root, cwd] : relative) {
        std::vector<std::string> args = harmless;
        args.push_back(root);
        ProcessResult result = Tarnwick(args, At(cwd));
        EXPECT_EQ(result.status, 2) << root;
        EXPECT_EQ(result.err, "tarnwick: refusing to clean '" + root + "': it is the file system root\n");
    }
}

TEST(CliTest, ATreeTooDeepForTheStackIsReportedNotACrash)
{
    // Each level holds an open folder and a frame of the walk: with a small
    // stack and a tree deeper than it can follow, the walk must stop at a
    // folder it reports, never overflow.
    const int levels = 5000;
    TempTree tree;
    tree.file("a.obj");
    // The chain is built through descriptors because its full path, two bytes a level, would pass
    // 10000 bytes, more than Linux takes in one path.
    int fd = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // The parent is closed as soon as its child is open, so at most two of these descriptors
        // exist at once. A failure gives -1, which ends the loop and trips the assertion after it.
        int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    ProcessOptions smallStack;
    smallStack.stackLimit = 512 * 1024;
    ProcessResult result = Tarnwick({tree.root()}, smallStack);
    EXPECT_EQ(result.status, 1) << "128 + 11 is a crash";
    // The file beside the chain is still deleted: the folder that stops the descent does not stop
    // the run.
    EXPECT_EQ(result.out, "Deleting file " + tree.path("a.obj") + "\n");
    // Only the start of the path is checked, since the depth at which the walk gives up depends on
    // the size of its frames.
    EXPECT_EQ(result.err.rfind("tarnwick: cannot list folder " + tree.path("d/d/d/"), 0), 0u)
        << result.err.substr(0, 100);
}

TEST(CliTest, ADirectoryThatIsNoFolderIsNamedWithTheReasonAndExitsWithOne)
{
    TempTree tree;
    tree.file("file.obj");
    // A missing name gives ENOENT; a file used as a folder gives ENOTDIR, whether it is named
    // plainly, with a slash or with something below it.
    const struct {
        std::string directory;
        int reason;
    } cases[] = {{tree.path("missing/"), ENOENT},
                 {tree.path("missing/deeper"), ENOENT},
                 {tree.path("file.obj"), ENOTDIR},
                 {tree.path("file.obj/"), ENOTDIR},
                 {tree.path("file.obj/x"), ENOTDIR}};
    for (const auto& c : cases) {
        ProcessResult result = Tarnwick({"--summary", c.directory});
        // The directory is expected exactly as given, trailing slash included.
        const std::string failure = "cannot list folder " + c.directory + ": " + std::strerror(c.reason);
        EXPECT_EQ(result.status, 1) << c.directory;
        EXPECT_EQ(result.out, "") << c.directory;
        // The summary still follows the message, although the run could not list even its top
        // folder.
        EXPECT_EQ(result.err.rfind("tarnwick: " + failure + "\nDeleted:\n", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("  Failed                          1\n    " + failure + "\n"), std::string::npos)
            << result.err;
    }
    // A file given as DIRECTORY is not itself deleted, even with a name that would be cleaned
    // inside a folder.
    EXPECT_TRUE(tree.exists("file.obj"));
}

TEST(CliTest, AFolderThatCannotBeListedIsReportedAndTheWalkGoesOn)
{
    TempTree tree;
    tree.file("locked/a.obj");
    tree.file("open/b.obj");
    tree.file("c.obj");
    // Mode 0 takes away the right to list, so the run cannot learn that a.obj exists.
    tree.chmod("locked", 0);
    ProcessResult result = UnprivilegedTarnwick({tree.root()});
    tree.chmod("locked", 0755);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tarnwick: cannot list folder " + tree.path("locked") + ": " + std::strerror(EACCES) + "\n");
    // Sorted on both sides because the order of the entries is up to the file system.
    EXPECT_EQ(Sorted(SplitLines(result.out)),
              Sorted({Deleting(tree.path("open/b.obj")), Deleting(tree.path("c.obj"))}));
    // open/ is empty now but stays, as it is no build output folder. The mode had to be restored
    // first for this listing to see into locked/.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"locked/", "locked/a.obj", "open/"}));
}

TEST(CliTest, AMessageKeepsItsPlaceAmongTheLinesInASharedStream)
{
    // `tarnwick DIR >out 2>&1`: the lines logged before a folder was found
    // unlistable come before its message. The engine meets the entries in
    // the listing's order, read here beforehand.
    // The folder comes before the files, and is renamed until the listing
    // does not give it first, so that some line has to precede the message
    // (some file systems list the newest entry first, others by a hash).
    TempTree tree;
    tree.folder("s/locked0");
    for (int i = 0; i < 40; ++i) tree.file("s/f" + std::to_string(i) + ".obj");
    std::string locked;
    std::vector<std::string> order;
    // If locked0 is listed first it becomes locked1 and the folder is read again, up to ten tries.
    // On success, order keeps the listing in which the folder was not first, which the expected
    // text is built from.
    for (int k = 0; k < 10 && locked.empty(); ++k) {
        std::string name = "locked" + std::to_string(k);
        order = ListingOrder(tree.path("s"));
        if (!order.empty() && order.front() != name)
            locked = name;
        else
            ::rename(tree.path("s/" + name).c_str(), tree.path("s/locked" + std::to_string(k + 1)).c_str());
    }
    // Stops here if the folder came first under every name tried, or if the listing could not be
    // read.
    ASSERT_FALSE(locked.empty());

    // Follows the listing entry by entry, with the message in the folder's place and a deletion
    // line for each file.
    std::string expected;
    for (const std::string& name : order) {
        if (name == locked)
            expected += "tarnwick: cannot list folder " + tree.path("s/" + locked) + ": " + std::strerror(EACCES) +
                        "\n";
        else
            expected += Deleting(tree.path("s/" + name)) + "\n";
    }
    tree.chmod("s/" + locked, 0);
    ProcessOptions shared;
    // One stream for both, so that the comparison covers the order of lines and messages and not
    // only their text.
    shared.mergeErr = true;
    ProcessResult result = UnprivilegedTarnwick({tree.root()}, shared);
    tree.chmod("s/" + locked, 0755);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, expected);
}

// Links, pipes and devices of that name are refused (cli_log_file_test);
// here the system's own refusals, which come with its reason.
TEST(CliTest, ALogFileThatCannotBeWrittenIsReportedAfterTheCleaning)
{
    const std::vector<std::pair<std::string, std::string>> cases = {{"folder", std::strerror(EISDIR)},
                                                                    {"read-only folder", std::strerror(EACCES)}};
    for (const auto& [obstacle, reason] : cases) {
        TempTree tree, cwd;
        tree.file("a.obj");
        // A folder stands where the log file should go, and a folder cannot be opened for writing.
        if (obstacle == "folder") cwd.folder("Cleaning Log.txt");
        // The log does not exist yet, and a read-only folder refuses to have it created.
        if (obstacle == "read-only folder") cwd.chmod(".", 0555);
        // Root may write into a read-only folder, so that case needs the unprivileged run. EISDIR
        // is returned to root as well.
        ProcessResult result = obstacle == "folder" ? Tarnwick({"--log-file", tree.root()}, At(cwd.root()))
                                                    : UnprivilegedTarnwick({"--log-file", tree.root()}, At(cwd.root()));
        cwd.chmod(".", 0755);
        EXPECT_EQ(result.status, 1) << obstacle;
        EXPECT_EQ(result.out, "Deleting file " + tree.path("a.obj") + "\n");
        EXPECT_EQ(result.err,
                  "tarnwick: cannot write the log file Cleaning Log.txt: " + reason + " (the cleaning was done)\n");
        // The cleaning does not depend on the log: the tree is empty although the status is 1.
        EXPECT_TRUE(tree.listing().empty());
    }
}

TEST(CliTest, AFullStandardOutputIsReported)
{
    TempTree tree;
    tree.file("a.obj");
    // Every write to /dev/full fails with ENOSPC. The braces fill the first members of
    // ProcessOptions by position, so a change in their order would break this call.
    ProcessResult result = Tarnwick({tree.root()}, ProcessOptions{"", "/dev/full"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("tarnwick: standard output: ") + std::strerror(ENOSPC) + "\n");
    // The lost output is reported, but the deletion has been carried out all the same.
    EXPECT_TRUE(tree.listing().empty());
}

TEST(CliTest, TheLogFileGetsOneWritePerBuffer)
{
    TempTree tree, cwd;
    // Enough lines to fill several buffers; the length of the tree's own path adds to each.
    for (int i = 0; i < 300; ++i) tree.file("Debug/file-" + std::to_string(i) + ".txt");
    std::string trace = cwd.path("trace");
    ProcessResult result = RunProcess({"strace", "-f", "-qq", "-e", "trace=openat,write", "-e", "signal=none", "-o",
                                       trace, TarnwickPath(), "--log-file", tree.root()},
                                      At(cwd.root()));
    // Only a refusal that names ptrace skips the test. Any other failure goes on to the assertion
    // below.
    if (result.status != 0 && result.err.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace cannot trace here: " << result.err;
    ASSERT_EQ(result.status, 0) << result.err;
    const std::size_t size = FileBytes(cwd.path("Cleaning Log.txt")).size();
    // More than three full buffers, so that a run of equal writes can be told from one large write
    // or many small ones.
    ASSERT_GT(size, 3 * 4096u);

    // The descriptor the log file got, then every write to it.
    std::ifstream in(trace);
    // Captures the descriptor from the call's result. A failed opening ends in "= -1", which the
    // digits do not match.
    const std::regex opened(R"re(openat\(AT_FDCWD, "Cleaning Log.txt", .*\) = (\d+))re");
    std::string fd;
    std::vector<std::size_t> writes;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        // Set by the first match and kept, so writes before the log was opened are not looked at.
        if (fd.empty() && std::regex_search(line, match, opened)) fd = match[1];
        // The comma keeps descriptor 3 from matching 31. The byte count is read after the last
        // '=', since the logged text may hold one too.
        if (!fd.empty() && line.find("write(" + fd + ",") != std::string::npos)
            writes.push_back(std::stoul(line.substr(line.rfind('=') + 1)));
    }
    ASSERT_FALSE(fd.empty()) << "the log file's opening is not in the trace";
    // A log of 13000 bytes must give three writes of 4096 and one of 712. An exact multiple of
    // 4096 has no shorter write at the end.
    std::vector<std::size_t> expected(size / 4096, 4096);
    if (size % 4096) expected.push_back(size % 4096);
    EXPECT_EQ(writes, expected);
}

TEST(CliTest, QuietKeepsTheFailuresAndTheSummary)
{
    TempTree tree;
    tree.file("a.obj");
    tree.file("locked/b.obj");
    tree.chmod("locked", 0555);
    // Two short flags in one argument, quiet and summary.
    ProcessResult result = UnprivilegedTarnwick({"-qs", tree.root()});
    tree.chmod("locked", 0755);
    EXPECT_EQ(result.status, 1);
    // Nothing on standard output, not even the line for b.obj, whose failure is still named on
    // standard error.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("tarnwick: cannot delete file " + tree.path("locked/b.obj") + ": Permission denied\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Deleted:\n"), std::string::npos) << result.err;
    // Quiet changes what is printed, not what is deleted.
    EXPECT_FALSE(tree.exists("a.obj"));
}
