// tarnwick-cli.exe end to end under Wine: the built console program on
// real trees, its flags, lines, line ends, messages and exit statuses.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_flag_cases.h"
#include "cli_process.h"
#include "linux_side.h"
#include "wine_engine_run.h"

namespace {

using namespace cli_cases;

CliResult Cli(std::vector<std::string> arguments, const std::string& directory)
{
    // The directory goes after the flags. `arguments` is a copy, so appending to it leaves the
    // list of the shared flag case as it was for later use.
    arguments.push_back(directory);
    return RunCli(arguments);
}

// The shared project, with Windows separators.
void MakeProject(const ShellTree& tree)
{
    // Each name is copied out of the table so that its slashes can be turned in place: the table
    // keeps forward slashes, while the files are made through backslash paths.
    for (std::string file : kProjectFiles) {
        std::replace(file.begin(), file.end(), '/', '\\');
        tree.file(file);
    }
}

// The fixture holds no state: a test builds its own tree, and the parameter supplies the flags,
// the entries expected to be left and the kind of line expected.
class CliFlagTest : public ::testing::TestWithParam<FlagCase> {};

}  // namespace

// One run per table row, checked from two sides: what is left on disk and what was printed. The
// listing alone would pass a run that deleted the right files but reported them wrongly, the lines
// alone a run that only claimed to delete.
TEST_P(CliFlagTest, EachFlagChangesWhatIsCleaned)
{
    ShellTree tree;
    MakeProject(tree);
    CliResult result = Cli(GetParam().flags, tree.root());
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree.listing(), GetParam().left);
    std::vector<std::string> lines = CrLfLines(result.out);
    // Compares two truths, so it fails both ways: when a case that should print nothing prints
    // something, and when a case that should print lines prints none. Without it the loop below
    // would pass on empty output, having nothing to look at.
    EXPECT_EQ(lines.empty(), GetParam().lines == Lines::None) << result.out;
    for (const std::string& line : lines) EXPECT_TRUE(IsActionLine(line, GetParam().lines, tree.root(), '\\')) << line;
}

// The last argument names each instance after its table row, so a failure shows the case instead
// of an index. Google Test accepts only letters, digits and underscores in such names, and no
// duplicates, which binds the `name` field of new rows.
INSTANTIATE_TEST_SUITE_P(Flags, CliFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines on standard output end in CR LF, as a Windows console
// program's lines do, and the log file holds the same bytes.
TEST(CliTest, LinesAreTheEnginesWithBackslashesAndCrLfAndTheLogFileRepeatsThem)
{
    ShellTree tree;
    tree.file("proj\\a.obj");
    tree.file("proj\\Debug\\x\\b.pdb");
    tree.file("proj\\main.cpp");
    const std::string proj = tree.path("proj");
    CliOptions options;
    // The child's current folder is the tree's root while the folder to clean is proj below it.
    // The log is then found in the root, which shows that a bare --log-file writes to the current
    // folder and not to the one being cleaned.
    options.directory = tree.root();
    CliResult result = RunCli({"--log-file", proj}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    // Debug goes as a whole: b.pdb two levels down has its line, then Debug itself once it is
    // emptied, while the subfolder x gets no line of its own. main.cpp is in no line and must
    // still be there afterwards.
    const std::string expected = Deleting(proj + "\\a.obj") + "\r\n" + Deleting(proj + "\\Debug\\x\\b.pdb") + "\r\n" +
                                 Removing(proj + "\\Debug") + "\r\n";
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(tree.read("Cleaning Log.txt"), expected);
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Cleaning Log.txt", "proj/", "proj/main.cpp"}));
}

TEST(CliTest, TheLogFileGoesWhereItsPathSays)
{
    ShellTree tree;
    tree.file("proj\\a.obj");
    // The folder for the log is made beforehand, so the test asks only where the file goes, not
    // whether a missing folder would be created.
    tree.folder("logs");
    CliOptions options;
    options.directory = tree.root();
    // The log path is joined to the flag with "=", since a separate argument after --log-file is
    // taken as the directory to clean. Being relative, it is resolved from the child's current
    // folder, here the tree's root.
    CliResult result = RunCli({"--log-file=logs\\run.txt", tree.path("proj")}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(tree.read("logs\\run.txt"), Deleting(tree.path("proj\\a.obj")) + "\r\n");
    // A path replaces the default log name; it does not add a second log beside it.
    EXPECT_FALSE(tree.exists("Cleaning Log.txt"));
}

TEST(CliTest, ARelativeDirectoryIsPrintedAbsolute)
{
    ShellTree tree;
    tree.file("proj\\sub\\a.obj");
    CliOptions options;
    options.directory = tree.path("proj");
    // "sub" is resolved from the child's current folder, proj, and the expected line holds the
    // full path. The log line therefore still names the file for a reader who does not know where
    // the program was started.
    CliResult result = RunCli({"sub"}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(CrLfLines(result.out), std::vector<std::string>{Deleting(tree.path("proj\\sub\\a.obj"))});
}

TEST(CliTest, HelpAndVersion)
{
    for (const std::string& flag : kVersionFlags) {
        CliResult version = RunCli({flag});
        EXPECT_EQ(version.status, 0u) << flag;
        EXPECT_EQ(version.out, kVersionOutput) << flag;
        EXPECT_EQ(version.err, "") << flag;
    }
    CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0u);
    EXPECT_EQ(help.err, "");
    // CrLfLines strips the line ends, so the limits below count visible characters: at most 24
    // lines of at most 80, counted in bytes. It also fails the test if a help line ends in a bare
    // line feed.
    std::vector<std::string> lines = CrLfLines(help.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], kUsageLine);
    EXPECT_NE(help.out.find("  --trash             move to the Recycle Bin instead of deleting\r\n"),
              std::string::npos);
    EXPECT_NE(help.out.find("example: tarnwick-cli --dry-run --summary --older-than 30d C:\\src\\game\r\n"),
              std::string::npos);
    EXPECT_LE(lines.size(), 24u) << "one screen";
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    for (const std::string& word : kHelpWords) EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // The other spellings of the help flag must give the very same bytes as --help, so the checks
    // above need not be repeated for them.
    for (const std::string& flag : kHelpFlags) EXPECT_EQ(RunCli({flag}).out, help.out) << flag;
}

TEST(CliTest, BadUsageGetsAOneLineHintAndTouchesNothing)
{
    ShellTree tree;
    // A file that a default run would delete: if a bad command line were only complained about and
    // then carried out, the last check would find it gone.
    tree.file("a.obj");
    for (const UsageCase& c : kUsageCases) {
        const std::string what = WithDirectory(c.message, tree.root());
        CliResult result = RunCli(WithDirectory(c.arguments, tree.root()));
        EXPECT_EQ(result.status, 2u) << what;
        EXPECT_EQ(result.out, "") << what;
        // Compares the whole of standard error, not a part of it, so a second message or a usage
        // text after the hint fails the case.
        EXPECT_EQ(result.err, UsageError(c, tree.root()));
    }
    EXPECT_TRUE(tree.exists("a.obj"));
}

TEST(CliTest, AnEmptyDirectoryIsAUsageError)
{
    // RunCli passes the empty string as a pair of quotes, so it reaches the child as an argument
    // of its own. The message shows that it is read as DIRECTORY and not as the value of the
    // --log-file before it.
    CliResult result = RunCli({"--log-file", ""});
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarnwick-cli: DIRECTORY is empty (try 'tarnwick-cli --help')\r\n");
}

TEST(CliTest, ADirectoryThatIsNoFolderIsNamedWithTheSystemsReasonAndExitsWithOne)
{
    ShellTree tree;
    tree.file("file.obj");
    // Three ways to be no folder, each with its own system code: the last part of the path is
    // missing, a folder on the way to it is missing, or the path names a file. A single catch-all
    // reason would fail two of the cases.
    const struct {
        std::string directory;
        DWORD reason;
    } cases[] = {{tree.path("missing"), ERROR_FILE_NOT_FOUND},
                 {tree.path("missing\\deeper"), ERROR_PATH_NOT_FOUND},
                 {tree.path("file.obj"), ERROR_DIRECTORY}};
    for (const auto& c : cases) {
        CliResult result = RunCli({"--summary", c.directory});
        const std::string failure = "cannot list folder " + c.directory + ": " + SystemMessage(c.reason);
        EXPECT_EQ(result.status, 1u) << c.directory;
        EXPECT_EQ(result.out, "") << c.directory;
        // rfind with position 0 can match only at the start, so this is a "begins with" test: the
        // error line comes first and the summary's heading directly after it, though nothing was
        // deleted.
        EXPECT_EQ(result.err.rfind("tarnwick-cli: " + failure + "\r\nDeleted:\r\n", 0), 0u) << result.err;
        // The summary repeats the failure: the count in its column, then the same text indented by
        // four blanks and without the program's name. Column widths are part of the match, so a
        // change to the table's layout has to be made here too.
        EXPECT_NE(result.err.find("  Failed                          1\r\n    " + failure + "\r\n"), std::string::npos)
            << result.err;
    }
    EXPECT_TRUE(tree.exists("file.obj"));
}

// A folder whose name holds control characters cannot be listed through
// Win32 (such names are no Windows names, and the listing leaves them
// alone), so the one place such a path shows is this message: quoted,
// with C escapes, so that it cannot break the lines or drive the terminal.
TEST(CliTest, AControlCharacterInTheDirectoryIsQuotedInTheMessage)
{
    ShellTree tree;
    // The shell's printf turns \n and \033 into the real control characters, so one name holds a
    // line feed and the other an escape sequence. The doubled backslashes get the escapes past the
    // C++ compiler unchanged.
    tree.shell("mkdir \"$(printf 'a\\nb')\" \"$(printf 'esc\\033[1m')\"");
    const struct {
        std::string name, shown;
    } cases[] = {{"a\nb", "a\\nb"}, {"esc\033[1m", "esc\\033[1m"}};
    for (const auto& c : cases) {
        CliResult result = RunCli({tree.path(c.name)});
        std::string quoted;
        // In the quoted form a backslash is itself escaped, so the root's separators are doubled
        // as well: Z:\tmp would show as Z:\\tmp. The separator before the name is doubled in the
        // expected text below.
        for (char ch : tree.root()) quoted += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        EXPECT_EQ(result.status, 1u);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "tarnwick-cli: cannot list folder \"" + quoted + "\\\\" + c.shown +
                                  "\": " + SystemMessage(ERROR_INVALID_NAME) + "\r\n");
    }
}

// A read-only file is refused by Windows, also to root under Wine.
TEST(CliTest, AFileThatCannotBeDeletedIsNamedWithTheSystemsReasonAfterItsLine)
{
    ShellTree tree;
    tree.file("Debug\\locked.pdb");
    tree.file("Debug\\free.pdb");
    ASSERT_TRUE(SetFileAttributesA(tree.path("Debug\\locked.pdb").c_str(), FILE_ATTRIBUTE_READONLY));
    CliResult result = Cli({}, tree.root());
    EXPECT_EQ(result.status, 1u);
    // A line is written before its deletion is attempted, so locked.pdb and Debug have theirs
    // although both stay. The failure of one file does not end the run either: the folder is still
    // tried.
    EXPECT_EQ(CrLfLines(result.out),
              (std::vector<std::string>{Deleting(tree.path("Debug\\free.pdb")),
                                        Deleting(tree.path("Debug\\locked.pdb")), Removing(tree.path("Debug"))}));
    std::vector<std::string> errors = CrLfLines(result.err);
    // Stops here on another count, since the lines below index into `errors`. The two errors are
    // cause and effect: locked.pdb stays, and so Debug is not empty and cannot be removed.
    ASSERT_EQ(errors.size(), 2u) << result.err;
    EXPECT_EQ(errors[0].rfind("tarnwick-cli: cannot delete file " + tree.path("Debug\\locked.pdb") + ": ", 0), 0u)
        << errors[0];
    // Longer than its own prefix means that some reason follows the colon. The wording is left
    // open here, unlike in the tests that compare with SystemMessage.
    EXPECT_GT(errors[0].size(), ("tarnwick-cli: cannot delete file " + tree.path("Debug\\locked.pdb") + ": ").size())
        << "with the system's reason";
    EXPECT_EQ(errors[1].rfind("tarnwick-cli: cannot remove directory " + tree.path("Debug") + ": ", 0), 0u)
        << errors[1];
    // Takes the attribute off again, as the file would otherwise go on resisting deletion once the
    // test is over.
    SetFileAttributesA(tree.path("Debug\\locked.pdb").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/locked.pdb"}));
}

// Linux refuses to remove an immutable file, anything in an immutable
// folder, and an immutable empty folder, also to root. Wine itself would
// report such a deletion done (its unlink at the close fails in silence):
// each is named as failed with the system's reason and counted.
TEST(CliTest, ADeletionLinuxRefusesIsNamedWithItsReasonAndCounted)
{
    ShellTree tree;
    tree.file("Debug\\imm.pdb", "kept");
    tree.file("Debug\\other.txt");
    tree.file("imm.obj", "kept");
    tree.file("Release\\sub\\x.txt", "kept");
    tree.folder("Release\\frozen");
    // The first call doubles as a probe: where the flag cannot be set there is nothing to test,
    // and the test is skipped. Once it has worked, the other entries must take the flag too, so a
    // failure there is an error and not a skip.
    if (!tree.immutable("imm.obj")) GTEST_SKIP() << "the file system here has no immutable flag";
    for (const char* entry : {"Debug/imm.pdb", "Release/sub", "Release/frozen"}) ASSERT_TRUE(tree.immutable(entry));
    CliResult result = Cli({"--summary"}, tree.root());
    // The flags come off before the first check, because an ASSERT that fails returns from the
    // test at once and would leave entries that even root cannot delete.
    tree.shell("chattr -R -i .");
    const std::string denied = SystemMessage(ERROR_ACCESS_DENIED), notEmpty = SystemMessage(ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(result.status, 1u);
    // Only Debug and Release get a "removing" line: the subfolders sub and frozen, though refused
    // as well, are not reported by themselves but show up as Release not being empty. other.txt is
    // the one deletion that succeeds.
    EXPECT_EQ(CrLfLines(result.out),
              (std::vector<std::string>{Deleting(tree.path("Debug\\imm.pdb")), Deleting(tree.path("Debug\\other.txt")),
                                        Removing(tree.path("Debug")), Deleting(tree.path("imm.obj")),
                                        Deleting(tree.path("Release\\sub\\x.txt")), Removing(tree.path("Release"))}));
    std::vector<std::string> errors = CrLfLines(result.err);
    const std::vector<std::string> failures = {"cannot delete file " + tree.path("Debug\\imm.pdb") + ": " + denied,
                                               "cannot remove directory " + tree.path("Debug") + ": " + notEmpty,
                                               "cannot delete file " + tree.path("imm.obj") + ": " + denied,
                                               "cannot delete file " + tree.path("Release\\sub\\x.txt") + ": " + denied,
                                               "cannot remove directory " + tree.path("Release") + ": " + notEmpty};
    // At least as many, not exactly: with --summary the table follows on the same stream. The
    // check also keeps the loop below from reading past the end.
    ASSERT_GE(errors.size(), failures.size()) << result.err;
    for (std::size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(errors[i], "tarnwick-cli: " + failures[i]);
    // Five is three files, imm.pdb, imm.obj and x.txt, plus the two folders Debug and Release that
    // could not be emptied.
    EXPECT_NE(result.err.find("Failed                          5\r\n"), std::string::npos) << result.err;
    for (const std::string& failure : failures)
        EXPECT_NE(result.err.find("    " + failure + "\r\n"), std::string::npos) << failure;
    // The listing puts capitals before small letters, so imm.obj comes after Release here, while
    // the run above took it between Debug and Release.
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/", "Debug/imm.pdb", "Release/", "Release/frozen/",
                                                        "Release/sub/", "Release/sub/x.txt", "imm.obj"}));
}

// Without the run time's expansion of * and ?, "pro*" names no folder: had
// it been expanded, proj would have been cleaned.
TEST(CliTest, WildcardsInTheDirectoryAreNotExpanded)
{
    ShellTree tree;
    tree.file("proj\\a.obj");
    const std::string pattern = tree.path("pro*");
    CliResult result = RunCli({pattern});
    EXPECT_EQ(result.status, 1u);
    EXPECT_EQ(result.out, "");
    // The message holds the pattern as it was typed. An asterisk is not allowed in a Windows name,
    // hence the invalid-name reason instead of "not found".
    EXPECT_EQ(result.err,
              "tarnwick-cli: cannot list folder " + pattern + ": " + SystemMessage(ERROR_INVALID_NAME) + "\r\n");
    EXPECT_TRUE(tree.exists("proj\\a.obj"));
}

TEST(CliTest, TheSummaryAndJsonLinesTellTheSameRun)
{
    ShellTree tree;
    tree.file("proj\\a.obj", "12345");
    tree.file("proj\\Release\\b.pdb", "123");
    tree.shell("printf x > 'proj/caf\xc3\xa9.obj'");  // "café.obj", code page 1252 byte E9 through Win32
    CliResult summary = RunCli({"--dry-run", "--summary", tree.path("proj")});
    EXPECT_EQ(summary.status, 0u);
    std::vector<std::string> block = CrLfLines(summary.err);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block[0], "Would delete (dry run, nothing was changed):") << summary.err;
    std::string total = *std::find_if(block.begin(), block.end(),
                                      [](const std::string& line) { return line.rfind("  Total ", 0) == 0; });
    // The three sizes are chosen to add up by hand: 5 bytes in a.obj, 3 in b.pdb and 1 in the file
    // with the accent make 9. Leaving out any one of them changes both the count and the sum.
    EXPECT_NE(total.find(" 3 files "), std::string::npos) << total;
    EXPECT_NE(total.find(" 9 B (9 bytes)"), std::string::npos) << total;

    CliResult json = RunCli({"--dry-run", "--json", tree.path("proj")});
    EXPECT_EQ(json.status, 0u);
    EXPECT_EQ(json.err, "");
    std::vector<std::string> objects = CrLfLines(json.out);
    ASSERT_EQ(objects.size(), 5u) << json.out;  // three files, one folder, the summary
    auto escaped = [](std::string path) {
        std::string json;
        for (char c : path) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return json;
    };
    // The name in UTF-8, converted from the code page the ANSI calls use.
    EXPECT_NE(json.out.find("\"path\":\"" + escaped(tree.path("proj\\caf")) + "\xc3\xa9.obj\""), std::string::npos)
        << json.out;
    // The folder's object carries what lies inside it: one file of 3 bytes, b.pdb. That file has
    // an object of its own too, so adding files and folders together would count it twice.
    EXPECT_NE(json.out.find("\"path\":\"" + escaped(tree.path("proj\\Release")) + "\",\"files\":1,\"bytes\":3"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(objects.back().rfind("{\"action\":\"summary\",\"dry_run\":true,", 0), 0u) << objects.back();
    // The five entries are proj, proj/Release and the three files, since the listing counts
    // folders as well.
    EXPECT_EQ(tree.listing().size(), 5u) << "a dry run changes nothing";
}

// Projects under Windows' separators: the table names them below
// DIRECTORY with backslashes, and every JSON object carries its own.
TEST(CliTest, ProjectsAreNamedBelowTheDirectoryWithBackslashes)
{
    // Game is marked by its solution and holds a second project file in Core; Tools is marked by
    // its CMakeLists.txt; loose.obj belongs to neither. Their files have 4, 2 and 1 bytes, so no
    // two rows have the same size.
    ShellTree tree;
    tree.file("ws\\Game\\Game.sln");
    tree.file("ws\\Game\\Core\\Core.vcxproj");
    tree.file("ws\\Game\\Core\\Debug\\core.obj", "1234");
    tree.file("ws\\Tools\\CMakeLists.txt");
    tree.file("ws\\Tools\\build\\CMakeCache.txt");
    tree.file("ws\\Tools\\build\\gen.obj", "12");
    tree.file("ws\\loose.obj", "1");
    CliResult table = RunCli({"--dry-run", "--quiet", "--by-project", tree.path("ws")});
    EXPECT_EQ(table.status, 0u) << table.err;
    std::vector<std::string> rows = CrLfLines(table.err);
    // The rows for the projects are the third to the fifth, and the exact count guards the
    // indexing. The blanks after each name are part of the match: a row for "Game\Core" would not
    // pass as "Game".
    ASSERT_EQ(rows.size(), 6u) << table.err;
    EXPECT_EQ(rows[2].rfind("  Game    ", 0), 0u) << table.err;
    EXPECT_EQ(rows[3].rfind("  Tools   ", 0), 0u) << table.err;
    EXPECT_EQ(rows[4].rfind("  .       ", 0), 0u) << table.err;
    CliResult json = RunCli({"--dry-run", "--json", "-p", tree.path("ws")});
    EXPECT_EQ(json.status, 0u) << json.err;
    // core.obj lies in Core, yet its project is Game, the outer one with the solution. Its
    // category is build-output although it is an object file, as it goes with the Debug folder.
    EXPECT_NE(json.out.find("core.obj\",\"category\":\"build-output\",\"bytes\":4,\"dry_run\":true,\"ok\":true,"
                            "\"project\":\"Game\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"projects\":[{\"project\":\"Game\",\"files\":1,\"folders\":1,\"bytes\":4,"),
              std::string::npos)
        << json.out;
}

// `tarnwick-cli ... | head -1`: the run ends without a word about the
// pipe, and stops deleting once its lines can no longer be written.
TEST(CliTest, AClosedStandardOutputEndsTheRunQuietly)
{
    ShellTree tree;
    const int files = 3000;
    tree.shell("i=0; while [ $i -lt " + std::to_string(files) + " ]; do : > f$i.obj; i=$((i+1)); done");
    CliOptions options;
    // RunCli reads min(4096, bytes waiting, 1 - 0) = 1 byte, and on its next pass finds the limit
    // reached and closes its end of the pipe. From then on the child's writes fail, and `out`
    // holds just the first letter.
    options.closeOutputAfter = 1;
    CliResult dry = RunCli({"--dry-run", tree.root()}, options);
    EXPECT_EQ(dry.status, 1u);
    EXPECT_EQ(dry.err, "") << "nothing to shout about";
    EXPECT_EQ(dry.out, "W");

    // Runs on the same tree, which the dry run left whole, so the count of 3000 still holds.
    CliResult real = RunCli({"--summary", tree.root()}, options);
    EXPECT_EQ(real.status, 1u);
    EXPECT_EQ(real.err.find("tarnwick:"), std::string::npos) << real.err;
    EXPECT_EQ(real.err.rfind("Deleted:\r\n", 0), 0u) << real.err;
    // The tree holds nothing but these files, so the number of entries is the number of files
    // left. Some may go before the closed pipe is noticed; more than half, over 1500, must remain.
    std::size_t left = tree.listing().size();
    EXPECT_GT(left, static_cast<std::size_t>(files) / 2) << "the run went on deleting";
    // The summary must agree with the disk even for a run cut short: with 2900 left it has to say
    // " 100 file". The leading blank keeps a larger number such as 1100 from matching.
    EXPECT_NE(real.err.find(" " + std::to_string(files - left) + " file"), std::string::npos) << real.err;
}

// Links made on the Linux side, with canaries outside the tree: the
// Windows program deletes and moves nothing out there, by any flag.
TEST(CliTest, NothingOutsideTheTreeIsTouchedThroughLinks)
{
    for (const char* flag : {"--summary", "--trash"}) {
        // Both trees are made anew for each flag, so what the first run removed cannot hide a
        // fault in the second.
        ShellTree outside;
        outside.file("dir\\canary.obj");
        outside.file("file.obj");
        ShellTree tree;
        tree.file("proj\\Debug\\own.obj");
        // clang-format off
        tree.shell("mkdir -p proj/Release && "
                   "ln -s " + Quoted(outside.unix("dir")) + " proj/Debug/dirlink && "
                   "ln -s " + Quoted(outside.unix("file.obj")) + " proj/Debug/filelink.obj && "
                   "ln -s " + Quoted(outside.unix("file.obj")) + " proj/link.obj && "
                   "ln -s " + Quoted(outside.unix("dir")) + " proj/Release/Debug");
        // clang-format on
        // Wine's trash takes no XDG_DATA_HOME with ".." in it: the real path.
        std::string trash = outside.shell("mkdir trash && cd trash && pwd -P");
        // pwd ends its output with a line feed, which would otherwise become part of the
        // variable's value.
        trash.pop_back();
        CliOptions options;
        // The trash is placed in the test's own outer tree, so the run does not fill the trash of
        // the user running the tests.
        options.environment = {{"XDG_DATA_HOME", trash}};
        CliResult result = RunCli({flag, tree.path("proj")}, options);
        // A link is logged only where it leaves, as itself, with its folder.
        const std::vector<std::string> leaving = {"Trashing file " + tree.path("proj\\Debug\\dirlink"),
                                                  "Trashing file " + tree.path("proj\\Debug\\filelink.obj"),
                                                  "Trashing file " + tree.path("proj\\Release\\Debug")};
        // Only lines that name a link are judged; the one for own.obj is passed over. In a
        // deleting run any line about a link fails, and in a trashing run it must be one of the
        // three expected. proj\link.obj is not among them, so a line for it fails with either
        // flag.
        for (const std::string& line : CrLfLines(result.out)) {
            if (line.find("link") == std::string::npos && line.find("Release\\Debug") == std::string::npos) continue;
            EXPECT_TRUE(std::string(flag) == "--trash" && std::count(leaving.begin(), leaving.end(), line) == 1)
                << flag << ": " << line;
        }
        EXPECT_EQ(outside.read("dir\\canary.obj"), "x") << flag;
        EXPECT_EQ(outside.read("file.obj"), "x") << flag;
        // Whatever went, went with its folder; the links themselves are no one's business.
        for (const std::string& entry : tree.listing())
            EXPECT_EQ(entry.find("own.obj"), std::string::npos) << flag << ": " << entry << "\n" << result.err;
    }
}

// The dates come from the Win32 listing: recent files stay, and so does a
// build output folder with anything recent inside, at any depth.
TEST(CliTest, TheAgeLimitSparesRecentFilesAndFoldersWithAnythingRecentInside)
{
    ShellTree tree;
    for (const char* file : {"old.obj", "new.obj", "Debug\\old.pdb", "Release\\old.pdb", "Release\\sub\\new.pdb"})
        tree.file(file);
    // Dates are set last, since creating a file renews the date of its folder. The folders are
    // aged as well, so the only recent thing under Release is new.pdb, one level down, and it
    // alone must keep the folder.
    tree.shell("touch -h -d '2 years ago' old.obj Debug/old.pdb Debug Release/old.pdb Release/sub Release");
    CliResult result = RunCli({"--older-than", "1y", tree.root()});
    EXPECT_EQ(result.status, 0u) << result.err;
    // Release\old.pdb is old enough by itself but has no line: a build output folder goes or stays
    // as a whole. Outside such folders age is judged file by file, so old.obj goes and new.obj
    // stays.
    EXPECT_EQ(CrLfLines(result.out),
              (std::vector<std::string>{Deleting(tree.path("Debug\\old.pdb")), Removing(tree.path("Debug")),
                                        Deleting(tree.path("old.obj"))}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Release/", "Release/old.pdb", "Release/sub/",
                                                        "Release/sub/new.pdb", "new.obj"}));
}

// The config file in %APPDATA%\Tarnwick, with Windows' line ends, and
// several folders, one of them inside another in other letters: each
// folder cleaned once.
TEST(CliTest, TheConfigFileInAppDataAndSeveralFolders)
{
    ShellTree tree;
    tree.file("a\\a.obj");
    tree.file("a\\sub\\s.obj");
    tree.file("b\\b.pdb");
    tree.file("b\\b.obj");
    // The comment line, the leading blanks and the CR LF ends must all be coped with by the
    // reader: a carriage return kept as part of "debugging" would spoil the category's name. That
    // the skip took effect shows in b.pdb staying.
    tree.file("appdata\\Tarnwick\\config", "# kept for every run\r\n  --skip=debugging\r\n");
    CliOptions options;
    options.environment = {{"APPDATA", tree.path("appdata")}};
    CliResult result = RunCli({tree.path("A\\SUB"), tree.path("a"), tree.path("b")}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(result.err,
              "tarnwick-cli: '" + tree.path("A\\SUB") + "' lies inside '" + tree.path("a") + "': cleaned with it\r\n");
    std::vector<std::string> lines = CrLfLines(result.out);
    // Sorted so that the order in which the folders are cleaned does not matter. Duplicates
    // survive sorting, so s.obj being reported twice, once for each folder that holds it, would
    // still fail.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Deleting file " + tree.path("a\\a.obj"),
                                               "Deleting file " + tree.path("a\\sub\\s.obj"),
                                               "Deleting file " + tree.path("b\\b.obj")}));
    EXPECT_TRUE(tree.exists("b\\b.pdb"));

    // Replaces the first config, and with it the skip. b.pdb is now a file that a run would
    // delete, so finding it at the end shows that the refusal came before any cleaning.
    tree.file("appdata\\Tarnwick\\config", "--include-tracked\r\n");
    CliResult refused = RunCli({tree.path("b")}, options);
    EXPECT_EQ(refused.status, 2u);
    // The message gives the config file's path and the number of the line at fault, 1 here, as the
    // user did not type the flag and has to find where it comes from.
    EXPECT_EQ(refused.err, "tarnwick-cli: " + tree.path("appdata\\Tarnwick\\config") +
                               ":1: --include-tracked deletes more than the defaults: it must be typed on the command "
                               "line (try 'tarnwick-cli --help')\r\n");
    EXPECT_TRUE(tree.exists("b\\b.pdb"));
}
