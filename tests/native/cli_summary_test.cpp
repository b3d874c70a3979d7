// tarnwick --summary, and failed deletions named on standard error: the
// figures against the tree, failures counted and named after their lines,
// and sizes read only when something shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "temp_tree.h"
#include "tarnwick_process.h"

namespace {

// A file of `length` bytes that takes no room: lengths are what count.
void SparseFile(const TempTree& tree, const std::string& relative, off_t length)
{
    // truncate() needs an existing path, so the empty file comes first; growing it then leaves a
    // hole that reads as zeros. A failed assertion returns from this helper alone, and the calling
    // test carries on.
    tree.file(relative, "");
    ASSERT_EQ(::truncate(tree.path(relative).c_str(), length), 0) << relative;
}

}  // namespace

TEST(SummaryTest, TheFiguresAreThoseOfTheTree)
{
    // One or two entries per category, with sizes that each round to a known figure: 1000 + 24 =
    // 1024 bytes print as 1.0 KiB, 1536 as 1.5 KiB and 3670016 as 3.5 MiB.
    TempTree tree;
    SparseFile(tree, "a.obj", 1000);
    SparseFile(tree, "src/b.obj", 24);
    SparseFile(tree, "c.pdb", 3 * 1024 * 1024 + 512 * 1024);
    SparseFile(tree, "d.exe", 1536);
    // Not to be deleted, and big enough to spoil the total if it were counted.
    SparseFile(tree, "keep.cpp", 999999);
    SparseFile(tree, "Debug/x.bin", 100);
    // An empty file adds no bytes but is still one of the three files counted in build output
    // folders.
    SparseFile(tree, "Debug/sub/y.bin", 0);
    // The LL suffix matters: 5 * 1024 * 1024 * 1024 does not fit a 32-bit int. Together with the
    // 100 bytes of x.bin this is about 5.29 GiB, printed as 5.3 GiB.
    SparseFile(tree, "src/Release/big.lib", 5LL * 1024 * 1024 * 1024 + 300LL * 1024 * 1024);
    // 5686954596 bytes, above the range of 32 bits, so a narrower counter in the program would
    // show up in the exact figure in brackets.
    const unsigned long long total = 1000 + 24 + (3 * 1024 * 1024 + 512 * 1024) + 1536 + 100 + 0 +
                                     (5ULL * 1024 * 1024 * 1024 + 300ULL * 1024 * 1024);
    const std::string expected = "Deleted:\n"
                                 "  Debugging files                 1 file       3.5 MiB\n"
                                 "  Output files                    1 file       1.5 KiB\n"
                                 "  Intermediate files              2 files      1.0 KiB\n"
                                 "  In build output folders         3 files      5.3 GiB\n"
                                 "  Build output folders            2 folders\n"
                                 "  Total                           7 files      5.3 GiB (" +
                                 std::to_string(total) + " bytes)\n";
    ProcessResult result = RunTarnwick({"--summary", tree.root()});
    EXPECT_EQ(result.status, 0);
    // Four loose files, three files in build output folders and the two folders themselves.
    // Debug/sub goes with Debug and has no line of its own.
    EXPECT_EQ(SplitLines(result.out).size(), 9u);
    // Standard error is compared whole: the summary goes there, apart from the deletion lines, and
    // no failure message may stand beside it.
    EXPECT_EQ(result.err, expected);
    // src/ has lost all it held but is no build output folder, so it stays.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"keep.cpp", "src/"}));
}

TEST(SummaryTest, ADryRunSaysSoAndCountsTheSame)
{
    TempTree tree;
    SparseFile(tree, "a.obj", 10);
    SparseFile(tree, "Release/x", 20);
    ProcessResult result = RunTarnwick({"--summary", "--dry-run", tree.root()});
    EXPECT_EQ(result.status, 0);
    // Both rows use the singular, and sizes below 1 KiB are whole bytes without a decimal. The
    // heading is the only wording that differs from a real run.
    EXPECT_EQ(result.err, "Would delete (dry run, nothing was changed):\n"
                          "  Intermediate files              1 file          10 B\n"
                          "  In build output folders         1 file          20 B\n"
                          "  Build output folders            1 folder\n"
                          "  Total                           2 files         30 B (30 bytes)\n");
    EXPECT_TRUE(tree.exists("Release/x"));
}

TEST(FailureTest, EachFailureIsNamedAfterItsLineAndCounted)
{
    // Without root's override capabilities, a read-only folder refuses the
    // deletion of what it holds and the removal of its subfolders.
    TempTree tree;
    // The three files have different sizes, 5, 1 and 2 bytes, so the size in a summary row tells
    // which file was counted.
    tree.file("locked/x.obj", "12345");
    tree.file("ro/Debug/y.txt", "1");
    tree.file("z.obj", "22");
    // Deleting an entry needs write permission on the folder that holds it, not on the entry.
    // ro/Debug itself stays writable, so y.txt can go while Debug cannot.
    tree.chmod("locked", 0555);
    tree.chmod("ro", 0555);
    TarnwickRun run;
    // Right after its line: a fact of one thread, which deletes as it logs.
    run.args = {"--jobs", "1", "--summary", tree.root()};
    run.unprivileged = true;
    // Both streams land in result.out, the only way to see a message's place among the deletion
    // lines.
    run.process.mergeErr = true;
    ProcessResult result = RunTarnwick(run);
    // The modes go back before the checks, so that nothing after the run meets a locked folder.
    tree.chmod("locked", 0755);
    tree.chmod("ro", 0755);
    EXPECT_EQ(result.status, 1);
    const std::string denied = std::strerror(EACCES);
    const std::string lockedLine = "Deleting file " + tree.path("locked/x.obj") + "\n";
    const std::string lockedError = "tarnwick: cannot delete file " + tree.path("locked/x.obj") + ": " + denied + "\n";
    const std::string debugLine = "Removing directory " + tree.path("ro/Debug") + "\n";
    const std::string debugError = "tarnwick: cannot remove directory " + tree.path("ro/Debug") + ": " + denied + "\n";
    // Searching for the two texts joined proves that nothing came between the line and its error.
    EXPECT_NE(result.out.find(lockedLine + lockedError), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(debugLine + debugError), std::string::npos) << result.out;
    // The two are x.obj, which could not be deleted, and Debug, which could not be removed.
    EXPECT_NE(result.out.find("  Failed                          2\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("    cannot delete file " + tree.path("locked/x.obj") + ": " + denied + "\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("    cannot remove directory " + tree.path("ro/Debug") + ": " + denied + "\n"),
              std::string::npos);
    // What did go is counted; what stayed is not.
    EXPECT_NE(result.out.find("  Intermediate files              1 file           2 B\n"), std::string::npos)
        << result.out;
    // The row is printed even at zero, because a build output folder was met but not removed.
    EXPECT_NE(result.out.find("  Build output folders            0 folders\n"), std::string::npos) << result.out;
    // y.txt is gone although its folder stayed: the contents are deleted before the removal of the
    // folder is tried.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"locked/", "locked/x.obj", "ro/", "ro/Debug/"}));
}

// A folder that cannot be listed is a failure like any other: named with
// the system's reason, the top folder too, and counted in the summary and
// in the JSON summary, whose error object carries the reason on its own.
TEST(FailureTest, AFolderThatCannotBeListedIsNamedWithTheReasonAndCounted)
{
    TempTree tree;
    tree.file("shut/x.obj");
    tree.file("z.obj", "22");
    tree.chmod("shut", 0);
    TarnwickRun run;
    // The same TarnwickRun serves all three runs and only its arguments change, so each of them is
    // unprivileged.
    run.unprivileged = true;
    // The first two runs are dry, which keeps z.obj for the next one. The third does delete, but
    // starts at the shut folder and never reaches z.obj.
    run.args = {"--summary", "--dry-run", tree.root()};
    ProcessResult text = RunTarnwick(run);
    run.args = {"--json", "--dry-run", tree.root()};
    ProcessResult json = RunTarnwick(run);
    run.args = {"--summary", tree.path("shut")};
    ProcessResult top = RunTarnwick(run);
    tree.chmod("shut", 0755);

    const std::string denied = std::strerror(EACCES);
    const std::string failure = "cannot list folder " + tree.path("shut") + ": " + denied;
    EXPECT_EQ(text.status, 1);
    // The same failure text appears twice: at once with the program's prefix, and again indented
    // under the Failed row without it.
    EXPECT_EQ(text.err, "tarnwick: " + failure +
                            "\n"
                            "Would delete (dry run, nothing was changed):\n"
                            "  Intermediate files              1 file           2 B\n"
                            "  Build output folders            0 folders\n"
                            "  Total                           1 file           2 B (2 bytes)\n"
                            "  Failed                          1\n"
                            "    " +
                            failure + "\n");
    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> objects = SplitLines(json.out);
    // One object each for z.obj and the error, then the summary. This must be fatal, since back()
    // on an empty vector is undefined.
    ASSERT_EQ(objects.size(), 3u) << json.out;
    // Searched for rather than indexed, because the listing decides whether the error or z.obj
    // comes first.
    EXPECT_NE(std::find(objects.begin(), objects.end(),
                        "{\"action\":\"error\",\"path\":\"" + tree.path("shut") + "\",\"message\":\"" + failure +
                            "\",\"error\":\"" + denied + "\"}"),
              objects.end())
        << json.out;
    EXPECT_NE(objects.back().find(",\"failed\":1,\"failures\":[\"" + failure + "\"],\"status\":1}"), std::string::npos)
        << objects.back();
    EXPECT_EQ(top.status, 1);
    // rfind with position 0 can match only at the very start, so this tests a prefix: the message
    // comes before the summary.
    EXPECT_EQ(top.err.rfind("tarnwick: " + failure + "\nDeleted:\n", 0), 0u) << top.err;
    EXPECT_NE(top.err.find("  Failed                          1\n    " + failure + "\n"), std::string::npos) << top.err;
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"shut/", "shut/x.obj", "z.obj"}));
}

TEST(FailureTest, AFailureIsNamedWithoutTheSummaryToo)
{
    TempTree tree;
    tree.file("locked/x.obj");
    tree.chmod("locked", 0555);
    TarnwickRun run;
    run.args = {tree.root()};
    run.unprivileged = true;
    ProcessResult result = RunTarnwick(run);
    tree.chmod("locked", 0755);
    EXPECT_EQ(result.status, 1);
    // The line is printed even though the deletion fails, since it announces the attempt.
    EXPECT_EQ(result.out, "Deleting file " + tree.path("locked/x.obj") + "\n");
    EXPECT_EQ(result.err,
              "tarnwick: cannot delete file " + tree.path("locked/x.obj") + ": " + std::strerror(EACCES) + "\n");
}

TEST(SystemCallTest, SizesAreReadOnlyWhenSomethingShowsThem)
{
    // The default run takes each entry's type from the listing: no call
    // per entry for sizes or dates. --summary reads each deleted file's.
    const int files = 300;
    // Runs the program under strace on a fresh tree of 600 files and returns the number of stat
    // calls, or -1 if the run did not succeed.
    auto statCalls = [&](const std::vector<std::string>& flags) -> int {
        // The trace goes to a second tree, so that it is neither cleaned nor listed with the files
        // under test.
        TempTree tree, scratch;
        for (int i = 0; i < files; ++i) {
            // Half the files are loose and half sit in a build output folder, so both ways a file
            // comes to be deleted are measured.
            tree.file("f" + std::to_string(i) + ".obj");
            tree.file("Debug/g" + std::to_string(i));
        }
        // clang-format off
        std::vector<std::string> argv = {"strace", "-f", "-qq", "-e", "trace=%stat,%lstat,%fstat", "-e", "signal=none",
                                         "-o", scratch.path("trace"), TarnwickPath()};
        // clang-format on
        argv.insert(argv.end(), flags.begin(), flags.end());
        argv.push_back(tree.root());
        ProcessResult result = RunProcess(argv);
        if (result.status != 0) return -1;
        std::ifstream in(scratch.path("trace"));
        int count = 0;
        // With -qq and signals silenced, the trace holds little but calls, so its lines can be
        // counted as calls.
        for (std::string line; std::getline(in, line);) ++count;
        return count;
    };
    int plain = statCalls({});
    if (plain < 0) GTEST_SKIP() << "strace cannot trace here";
    // Starting a process costs some stat calls of its own. Fifty leaves room for those yet is far
    // below one call for each of the 600 files.
    EXPECT_LT(plain, 50);
    // One call at least for each loose file and each file in Debug: 2 * 300 = 600.
    EXPECT_GE(statCalls({"--summary"}), 2 * files);
}
