// tarnwick-cli.exe on names and lengths that the ANSI calls cannot reach:
// trees made from the Linux side, which can hold every name, cleaned under
// Wine. Names outside the ANSI code page are cleaned under their own
// names, never as a look-alike; names Windows keeps from paths (a trailing
// dot or blank, devices) are reached relative to their folder; a name no
// call can take as one name is never acted on and is named as a failure;
// paths of any length are cleaned and shown in full.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"
#include "win32/nt_calls_win32.h"

namespace {

using Lines = std::vector<std::string>;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

Lines Sorted(Lines lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Names as the Linux side writes them (UTF-8), and with '/' inside a name
// written as it reaches Windows: Wine shows a Linux name's '\' as it is.
struct Name {
    const char* linux;    // for the shell, relative to the project
    const char* windows;  // as the lines show it, relative to the project
};

// Files cleaned by name, each under its own name.
const Name kCleanedFiles[] = {
    {"Проект/main.obj", "Проект\\main.obj"},
    {"Σχέδιο.obj", "Σχέδιο.obj"},
    {"文件夹/中文.obj", "文件夹\\中文.obj"},
    {"😀.obj", "😀.obj"},
    {"ā.obj", "ā.obj"},  // beside a.obj, which best fit would make of it
    {"a.obj", "a.obj"},
    {"aux.obj", "aux.obj"},  // a device to a path, a name to its folder
    {"Dębug/x.obj", "Dębug\\x.obj"},
};

// Entries inside a build output folder: everything goes, whatever its name.
const Name kPurged[] = {
    {"Debug/trailing.", "Debug\\trailing."},
    {"Debug/blank ", "Debug\\blank "},
    {"Debug/CON", "Debug\\CON"},
    {"Debug/Ελληνικά.txt", "Debug\\Ελληνικά.txt"},
    {"Debug/日本/😀.pdb", "Debug\\日本\\😀.pdb"},
};

// Names no call can take as one name: never acted on, each named.
const Name kUnusable[] = {
    {"c:d.obj", "c:d.obj"},
    {"x\\y.obj", "x\\y.obj"},
    {"q*r.obj", "q*r.obj"},
    {"e:f", "e:f"},  // a folder, with a file that would go inside
    {"Release/bad|name", "Release\\bad|name"},
};

// The project: the names above, sources that stay, and Dębug, which is no
// build output folder (the real Debug beside it is one, purged once).
void MakeProject(const ShellTree& tree)
{
    std::string script = "mkdir -p proj && cd proj && mkdir -p Проект 文件夹 Dębug Debug/日本 e:f Release\n";
    for (const Name& name : kCleanedFiles) script += "printf x > " + Quoted(name.linux) + "\n";
    for (const Name& name : kPurged) script += "printf x > " + Quoted(name.linux) + "\n";
    for (const Name& name : kUnusable)
        if (std::string(name.linux) != "e:f") script += "printf x > " + Quoted(name.linux) + "\n";
    script += "printf x > e:f/inside.obj && printf x > Dębug/keep.txt && printf x > Проект/main.cpp\n";
    script += "printf x > 'trail.txt.' && printf x > 'blank.cpp '\n";
    tree.shell(script);
}

// What must stay, as Linux lists it.
const std::set<std::string> kLeft = {
    "proj/",           "proj/Dębug/",   "proj/Dębug/keep.txt", "proj/Release/",        "proj/Release/bad|name",
    "proj/blank.cpp ", "proj/c:d.obj",  "proj/e:f/",           "proj/e:f/inside.obj",  "proj/q*r.obj",
    "proj/trail.txt.", "proj/x\\y.obj", "proj/Проект/",        "proj/Проект/main.cpp", "proj/文件夹/",
};

}  // namespace

TEST(CliNamesTest, EveryNameIsCleanedUnderItsOwnNameOrNamedAsAFailure)
{
    std::string first;
    for (const char* jobs : {"1", "4"}) {
        ShellTree tree;
        MakeProject(tree);
        const std::string proj = tree.path("proj");
        CliResult result = RunCli({"--jobs", jobs, proj});
        EXPECT_EQ(result.status, 1u) << result.err;

        Lines expected;
        for (const Name& name : kCleanedFiles) expected.push_back("Deleting file " + proj + "\\" + name.windows);
        for (const Name& name : kPurged) expected.push_back("Deleting file " + proj + "\\" + name.windows);
        expected.push_back("Removing directory " + proj + "\\Debug");
        expected.push_back("Removing directory " + proj + "\\Release");
        const Lines lines = CrLfLines(result.out);
        EXPECT_EQ(Sorted(lines), Sorted(expected)) << result.out;
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << "a line twice";

        // Each unusable name is named once, and Release, which holds one, stays.
        Lines messages = CrLfLines(result.err);
        for (const Name& name : kUnusable) {
            const std::string message = "tarnwick-cli: cannot clean " + proj + "\\" + name.windows +
                                        ": its name cannot be used on Windows";
            EXPECT_EQ(std::count(messages.begin(), messages.end(), message), 1) << message << "\n" << result.err;
        }
        EXPECT_NE(result.err.find("cannot remove directory " + proj + "\\Release: "), std::string::npos) << result.err;

        std::set<std::string> left;
        for (const std::string& entry : tree.listing()) left.insert(entry);
        EXPECT_EQ(left, kLeft);

        const std::string run = Replaced(result.out + result.err, tree.root(), "ROOT");
        if (first.empty())
            first = run;
        else
            EXPECT_EQ(run, first) << "--jobs 4 differs from --jobs 1";
    }
}

// Standard output to a pipe is UTF-8, without a byte-order mark; the JSON
// lines too.
TEST(CliNamesTest, RedirectedOutputIsUtf8)
{
    ShellTree tree;
    tree.shell("mkdir Проект && printf x > Проект/€.obj");
    const std::string folder = tree.path("Проект");
    CliResult result = RunCli({"--dry-run", folder});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(result.out, "Would delete file " + folder + "\\\xE2\x82\xAC.obj\r\n");
    CliResult json = RunCli({"--dry-run", "--json", folder});
    EXPECT_NE(json.out.find("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\\\\\xE2\x82\xAC.obj"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.rfind("\xEF\xBB\xBF", 0), 0u);
}

// DIRECTORY in Cyrillic, and as "\\?\...": shown as typed.
TEST(CliNamesTest, DirectoryInAnyScriptAndInItsLongForm)
{
    for (bool longForm : {false, true}) {
        ShellTree tree;
        tree.shell("mkdir -p Проект/Debug && printf x > Проект/Debug/a.obj && printf x > Проект/main.cpp");
        const std::string folder = (longForm ? "\\\\?\\" : "") + tree.path("Проект");
        CliResult result = RunCli({folder});
        EXPECT_EQ(result.status, 0u) << result.err;
        EXPECT_EQ(CrLfLines(result.out),
                  (Lines{"Deleting file " + folder + "\\Debug\\a.obj", "Removing directory " + folder + "\\Debug"}));
        EXPECT_EQ(tree.listing(), (Lines{"Проект/", "Проект/main.cpp"}));
    }
}

// "\\?\" names a folder literally: "p." given so is "p.", never its
// sibling "p", which Win32 would make of it without the prefix.
TEST(CliNamesTest, TheLongFormNamesTheFolderLiterally)
{
    ShellTree tree;
    tree.shell("mkdir p. p && printf x > p./dot.obj && printf x > p/plain.obj");
    const std::string folder = "\\\\?\\" + tree.path("p.");
    CliResult result = RunCli({folder});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(CrLfLines(result.out), (Lines{"Deleting file " + folder + "\\dot.obj"}));
    EXPECT_EQ(tree.listing(), (Lines{"p./", "p/", "p/plain.obj"}));
}

// Chains of folders past 260 and past 1,000 characters with a build output
// folder at the bottom: it is cleaned, the line shows the whole path, and
// what is no by-product stays.
TEST(CliNamesTest, FoldersOfAnyLengthAreCleaned)
{
    for (std::size_t length : {300u, 1100u}) {
        ShellTree tree;
        std::string relative;
        while (tree.root().size() + relative.size() < length) relative += std::string(60, 'd') + "\\";
        std::string linux = Replaced(relative, "\\", "/");
        tree.shell("mkdir -p " + Quoted(linux + "Debug") + " && printf x > " + Quoted(linux + "Debug/a.obj") +
                   " && printf x > " + Quoted(linux + "keep.cpp") + " && printf x > " + Quoted(linux + "b.obj"));
        CliResult result = RunCli({tree.root()});
        EXPECT_EQ(result.status, 0u) << result.err;
        const std::string bottom = tree.path(relative);
        ASSERT_GT(bottom.size(), length);
        EXPECT_EQ(Sorted(CrLfLines(result.out)),
                  Sorted({"Deleting file " + bottom + "b.obj", "Deleting file " + bottom + "Debug\\a.obj",
                          "Removing directory " + bottom + "Debug"}));
        const Lines left = tree.listing();
        EXPECT_NE(std::find(left.begin(), left.end(), linux + "keep.cpp"), left.end());
        EXPECT_EQ(std::find(left.begin(), left.end(), linux + "Debug/"), left.end());
        // Given as DIRECTORY itself, with and without "\\?\".
        tree.shell("mkdir " + Quoted(linux + "Release") + " && printf x > " + Quoted(linux + "Release/r.obj"));
        for (const std::string& directory : {bottom.substr(0, bottom.size() - 1), "\\\\?\\" + bottom}) {
            CliResult again = RunCli({"--dry-run", directory});
            EXPECT_EQ(again.status, 0u) << again.err;
            const std::string shown = directory.back() == '\\' ? directory : directory + "\\";
            EXPECT_EQ(CrLfLines(again.out), (Lines{"Would delete file " + shown + "Release\\r.obj",
                                                   "Would remove directory " + shown + "Release"}));
        }
    }
}

// Below a Linux path longer than Linux takes (4,096 bytes), where Wine can
// no longer tell an entry's name or volume from its handle, files and
// build output folders are measured and dated like any other: old ones
// go, with their sizes in the summary.
TEST(CliNamesTest, EntriesBelowTheLongestLinuxPathAreMeasuredAndDated)
{
    ShellTree tree;
    const std::string name(200, 'd');
    // Made level by level: no call takes the whole path. Bash's cd goes on
    // relative to the folder where the shell's gives up.
    tree.shell("bash -ec " + Quoted("for i in $(seq 22); do mkdir " + name + "; cd " + name +
                                    "; done; mkdir Debug; printf abc > a.obj; printf hello > Debug/b.pdb; "
                                    "touch -d 2000-01-01 a.obj Debug/b.pdb Debug"));
    std::string bottom = tree.root() + "\\";
    for (int i = 0; i < 22; ++i) bottom += name + "\\";
    ASSERT_GT(UnixPath(tree.root()).size() + 22 * (name.size() + 1), 4096u);

    CliResult result = RunCli({"--summary", "--older-than", "30d", tree.root()});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(CrLfLines(Replaced(result.out, bottom, "BOTTOM\\")),
              (Lines{"Deleting file BOTTOM\\a.obj", "Deleting file BOTTOM\\Debug\\b.pdb",
                     "Removing directory BOTTOM\\Debug"}));
    EXPECT_NE(result.err.find("  Total                           2 files          8 B (8 bytes)\r\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(tree.shell("find . -type f | wc -l"), "0\n");
}

// The run's own standard output, a file its rules would take, stays
// below a Linux path of 4,096 bytes as anywhere else; the by-product
// beside it goes.
TEST(CliNamesTest, ItsOwnOutputStaysBelowTheLongestLinuxPath)
{
    ShellTree tree;
    const std::string name(200, 'd');
    tree.shell("bash -ec " + Quoted("for i in $(seq 22); do mkdir " + name + "; cd " + name +
                                    "; done; printf x > x.pdb; : > out.pdb"));
    // Opened level by level relative to its folder: no path reaches it.
    const std::wstring root(tree.root().begin(), tree.root().end());
    HANDLE folder = CreateFileW(root.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    DWORD error = 0;
    for (int i = 0; i < 22 && folder != INVALID_HANDLE_VALUE; ++i) {
        HANDLE next = NtCalls::OpenRelative(folder, std::wstring(name.begin(), name.end()),
                                            FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_DIRECTORY_FILE, error);
        CloseHandle(folder);
        folder = next;
    }
    ASSERT_NE(folder, INVALID_HANDLE_VALUE) << error;
    HANDLE output = NtCalls::OpenRelative(folder, L"out.pdb", FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                                          FILE_NON_DIRECTORY_FILE, error);
    CloseHandle(folder);
    ASSERT_NE(output, INVALID_HANDLE_VALUE) << error;
    CliOptions options;
    options.outputFile = output;
    CliResult result = RunCli({tree.root()}, options);
    CloseHandle(output);
    EXPECT_EQ(result.status, 0u) << result.err;
    std::string bottom = tree.root() + "\\";
    for (int i = 0; i < 22; ++i) bottom += name + "\\";
    EXPECT_EQ(Replaced(tree.shell("find . -name out.pdb -execdir cat {} +"), bottom, "BOTTOM\\"),
              "Deleting file BOTTOM\\x.pdb\r\n");
    EXPECT_EQ(tree.shell("find . -type f -name '*.pdb' | wc -l"), "1\n");
}

// --output-folder in any letter case as Windows compares names: in the
// Unicode sense, not only ASCII letters.
TEST(CliNamesTest, OutputFoldersMatchInAnyCaseOfAnyScript)
{
    ShellTree tree;
    tree.shell("mkdir -p СБОРКА Összeállítás && printf x > СБОРКА/a.bin && printf x > Összeállítás/b.bin");
    CliResult result = RunCli(
        {"--dry-run", "--output-folder", "сборка", "--output-folder", "ÖSSZEÁLLÍTÁS", tree.root()});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(Sorted(CrLfLines(result.out)), Sorted({"Would delete file " + tree.path("СБОРКА\\a.bin"),
                                                     "Would remove directory " + tree.path("СБОРКА"),
                                                     "Would delete file " + tree.path("Összeállítás\\b.bin"),
                                                     "Would remove directory " + tree.path("Összeállítás")}));
}

// --exclude compares names in any letter case as Windows does: in the
// Unicode sense, not only ASCII letters; what is excluded stays.
TEST(CliNamesTest, ExcludePatternsMatchInAnyCaseOfAnyScript)
{
    ShellTree tree;
    tree.shell("mkdir -p Проект/sub ÄBC Σχέδιο && printf x > Проект/sub/a.obj && printf x > ÄBC/b.obj && "
               "printf x > Σχέδιο/c.obj && printf x > d.obj");
    CliResult result = RunCli({"--exclude", "проект", "--exclude", "äbc/**", "--exclude", "ΣΧΈΔΙΟ/*.OBJ", tree.root()});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(CrLfLines(result.out), (Lines{"Deleting file " + tree.path("d.obj")}));
    EXPECT_EQ(tree.listing(),
              (Lines{"ÄBC/", "ÄBC/b.obj", "Σχέδιο/", "Σχέδιο/c.obj", "Проект/", "Проект/sub/", "Проект/sub/a.obj"}));
}

// --log-file: a log file of any name, written in UTF-8.
TEST(CliNamesTest, TheLogFileIsUtf8)
{
    ShellTree tree;
    tree.shell("mkdir -p logs Проект && printf x > Проект/€.obj");
    CliOptions options;
    options.directory = tree.path("logs");
    CliResult result = RunCli({"--log-file=Журнал.txt", tree.path("Проект")}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(tree.shell("cat logs/Журнал.txt"), "Deleting file " + tree.path("Проект\\€.obj") + "\r\n");
}

// The Recycle Bin keeps the shell's limit: what lies too deep for it stays,
// named, and what does not goes there.
TEST(CliNamesTest, TheRecycleBinNamesWhatLiesTooDeepForIt)
{
    ShellTree tree;
    ShellTree home;
    std::string data = home.shell("pwd -P");  // no "..", which Wine's trash refuses
    data.pop_back();
    std::string relative;
    while (tree.root().size() + relative.size() < 300) relative += std::string(60, 'd') + "\\";
    const std::string linux = Replaced(relative, "\\", "/");
    tree.shell("mkdir -p " + Quoted(linux) + " && printf x > " + Quoted(linux + "deep.obj") + " && printf x > top.obj");
    CliOptions options;
    options.environment = {{"XDG_DATA_HOME", data}};
    CliResult result = RunCli({"--trash", tree.root()}, options);
    EXPECT_EQ(result.status, 1u) << result.err;
    const std::string deep = tree.path(relative + "deep.obj");
    EXPECT_NE(result.err.find("cannot move " + deep + " to the trash: its path is too long for the Recycle Bin"),
              std::string::npos)
        << result.err;
    const Lines left = tree.listing();
    EXPECT_NE(std::find(left.begin(), left.end(), linux + "deep.obj"), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), "top.obj"), left.end());
}

// A Linux name whose bytes are not UTF-8 lists with U+FFFD in their place,
// so two such names list alike and an open by that name reaches whichever
// Wine finds first: the second folder's files were never walked, with no
// word and exit 0. Such an entry is named and left, with any number of
// threads.
TEST(CliNamesTest, NamesThatAreNotUtf8OnLinuxAreNamedAndLeft)
{
    std::string first;
    for (const char* jobs : {"1", "4"}) {
        ShellTree tree;
        tree.shell("mkdir \"$(printf 'x\\377')\" \"$(printf 'x\\376')\"\n"
                   "printf x > \"$(printf 'x\\377')/a.obj\" && printf x > \"$(printf 'x\\376')/b.obj\"\n"
                   "printf x > \"$(printf 'bad\\377.obj')\" && printf x > \"$(printf 'bad\\376.obj')\"\n"
                   "printf x > \"$(printf 'bad\\357\\277\\275.obj')\" && printf x > good.obj\n");
        CliResult result = RunCli({"--jobs", jobs, tree.root()});
        EXPECT_EQ(result.status, 1u) << result.err;
        EXPECT_EQ(CrLfLines(result.out), (Lines{"Deleting file " + tree.path("good.obj")}));
        const Lines messages = CrLfLines(result.err);
        for (const char* name : {"x\xEF\xBF\xBD", "bad\xEF\xBF\xBD.obj"}) {
            const std::string message = "tarnwick-cli: cannot clean " + tree.path(name) +
                                        ": its name cannot be used on Windows";
            EXPECT_EQ(std::count(messages.begin(), messages.end(), message), std::string(name)[0] == 'x' ? 2 : 3)
                << message << "\n"
                << result.err;
        }
        EXPECT_EQ(tree.listing().size(), 7u) << "nothing but good.obj goes";
        const std::string run = Replaced(result.out + result.err, tree.root(), "ROOT");
        if (first.empty())
            first = run;
        else
            EXPECT_EQ(run, first) << "--jobs 4 differs from --jobs 1";
    }
}

// The Recycle Bin takes paths, and a path reads a device name or a
// trailing dot or blank otherwise: such an entry, or one below such a
// folder, is named and stays, and the rest still goes to the Recycle Bin
// (once such a path was taken for a swap and the run trashed nothing more).
TEST(CliNamesTest, TheRecycleBinNamesWhatAPathCannotReachAndTakesTheRest)
{
    ShellTree tree;
    ShellTree home;
    std::string data = home.shell("pwd -P");  // no "..", which Wine's trash refuses
    data.pop_back();
    tree.shell("mkdir sub. && printf x > aux.obj && printf x > sub./s.obj && printf x > z.obj");
    CliOptions options;
    options.environment = {{"XDG_DATA_HOME", data}};
    CliResult result = RunCli({"--trash", "--jobs", "1", tree.root()}, options);
    EXPECT_EQ(result.status, 1u) << result.err;
    for (const char* name : {"aux.obj", "sub.\\s.obj"})
        EXPECT_NE(result.err.find("cannot move " + tree.path(name) +
                                  " to the trash: its path reads as another name or a device on Windows"),
                  std::string::npos)
            << result.err;
    EXPECT_EQ(result.err.find("led elsewhere"), std::string::npos) << result.err;
    EXPECT_EQ(tree.listing(), (Lines{"aux.obj", "sub./", "sub./s.obj"}));
}

// Linux can hold Debug and debug side by side. Once Debug went to the
// Recycle Bin its path found debug, and the run named Debug as still there.
TEST(CliNamesTest, FoldersThatDifferOnlyInCaseBothGoToTheRecycleBin)
{
    ShellTree tree;
    ShellTree home;
    std::string data = home.shell("pwd -P");  // no "..", which Wine's trash refuses
    data.pop_back();
    tree.shell("mkdir Debug debug && printf x > Debug/a.pdb && printf x > debug/b.pdb");
    CliOptions options;
    options.environment = {{"XDG_DATA_HOME", data}};
    CliResult result = RunCli({"--trash", tree.root()}, options);
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree.listing(), Lines{});
    EXPECT_EQ(home.shell("ls Trash/files | sort"), "Debug\ndebug\n");
}

// Wine's trash records an entry as NAME.trashinfo: a Linux name too long
// for that (in UTF-8 bytes, which a name in Chinese soon fills) was reported moved and stayed, and the run took it for a path
// that led elsewhere and sent nothing more to the Recycle Bin.
TEST(CliNamesTest, TheRecycleBinNamesANameTooLongForItsRecordAndTakesTheRest)
{
    ShellTree tree;
    ShellTree home;
    std::string data = home.shell("pwd -P");  // no "..", which Wine's trash refuses
    data.pop_back();
    std::string name;  // 250 bytes in UTF-8, 86 characters in a Windows path
    for (int i = 0; i < 82; ++i) name += "文";
    name += ".obj";
    tree.shell("printf x > " + name + " && printf x > z.obj");
    ASSERT_LT(tree.root().size() + 87, static_cast<std::size_t>(MAX_PATH));  // short enough as a path
    CliOptions options;
    options.environment = {{"XDG_DATA_HOME", data}};
    CliResult result = RunCli({"--trash", tree.root()}, options);
    EXPECT_EQ(result.status, 1u) << result.err;
    EXPECT_EQ(result.err, "tarnwick-cli: cannot move " + tree.path(name) +
                              " to the trash: its name is too long for the Recycle Bin\r\n");
    EXPECT_EQ(tree.listing(), Lines{name});
}

// The shell takes no "\\?\" path: what lies below a DIRECTORY written so
// stays, named for that, not for the "?" of its prefix.
TEST(CliNamesTest, TheRecycleBinNamesWhatLiesBelowALongFormDirectory)
{
    ShellTree tree;
    ShellTree home;
    std::string data = home.shell("pwd -P");  // no "..", which Wine's trash refuses
    data.pop_back();
    tree.shell("printf x > a.obj");
    const std::string folder = "\\\\?\\" + tree.root();
    CliOptions options;
    options.environment = {{"XDG_DATA_HOME", data}};
    CliResult result = RunCli({"--trash", folder}, options);
    EXPECT_EQ(result.status, 1u) << result.err;
    EXPECT_EQ(result.err, "tarnwick-cli: cannot move " + folder +
                              "\\a.obj to the trash: the Recycle Bin takes no path written with \\\\?\\\r\n");
    EXPECT_EQ(tree.listing(), Lines{"a.obj"});
}

namespace {

// A folder below the tree, as Linux and as Windows spell it (relative):
// a name outside the ANSI code page, and with `longPath` a chain of
// folders below it that takes the full path past MAX_PATH.
struct Place {
    std::string linux;
    std::string windows;
};

Place PlaceIn(const ShellTree& tree, bool longPath)
{
    std::string relative = "Проект";
    while (longPath && tree.root().size() + relative.size() < 300) relative += "\\" + std::string(60, 'd');
    return {Replaced(relative, "\\", "/"), relative};
}

}  // namespace

// The config file where %APPDATA% or %TARNWICK_CONFIG% puts it, under a
// name outside the ANSI code page and past MAX_PATH: its --dry-run holds.
TEST(CliNamesTest, TheConfigFileIsReadAtAnyNameAndLength)
{
    for (bool longPath : {false, true}) {
        ShellTree tree;
        const Place place = PlaceIn(tree, longPath);
        tree.shell("mkdir -p proj " + Quoted(place.linux + "/Tarnwick") + " && printf -- '--dry-run\\n' > " +
                   Quoted(place.linux + "/Tarnwick/config"));
        const std::pair<std::string, std::string> variables[] = {{"APPDATA", tree.path(place.windows)},
                                                                 {"TARNWICK_CONFIG",
                                                                  tree.path(place.windows + "\\Tarnwick\\config")}};
        for (const auto& variable : variables) {
            tree.shell("printf x > proj/a.obj");
            CliOptions options;
            options.environment = {variable};
            CliResult result = RunCli({tree.path("proj")}, options);
            EXPECT_EQ(result.status, 0u) << result.err;
            EXPECT_EQ(CrLfLines(result.out), (Lines{"Would delete file " + tree.path("proj\\a.obj")}))
                << variable.first << " " << longPath;
        }
    }
}

// --log-file inside the tree, named outside the ANSI code page and past
// MAX_PATH: the run keeps it with no line, as any log file, and makes
// nothing else beside it. Past MAX_PATH the log file's writer cannot tell
// under Wine where the path leads, and refuses it: the run says so.
TEST(CliNamesTest, ALogFileOfAnyNameAndLengthInsideTheTreeIsKept)
{
    for (bool longPath : {false, true}) {
        ShellTree tree;
        const Place place = PlaceIn(tree, longPath);
        const std::string debug = place.linux + "/Debug";
        tree.shell("mkdir -p " + Quoted(debug) + " && printf x > " + Quoted(debug + "/x.obj") + " && printf old > " +
                   Quoted(debug + "/Журнал.obj"));
        CliResult result = RunCli({"--log-file=" + tree.path(place.windows + "\\Debug\\Журнал.obj"), tree.root()});
        EXPECT_EQ(result.out.find("Журнал"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Deleting file " + tree.path(place.windows + "\\Debug\\x.obj")), std::string::npos)
            << result.out;
        EXPECT_EQ(tree.shell("ls -A " + Quoted(debug)), "Журнал.obj\n") << longPath;
        if (longPath) {
            EXPECT_EQ(result.status, 1u) << result.err;
            EXPECT_NE(result.err.find("cannot write the log file"), std::string::npos) << result.err;
            EXPECT_EQ(tree.shell("cat " + Quoted(debug + "/Журнал.obj")), "old");
        } else {
            EXPECT_EQ(result.status, 0u) << result.err;
            EXPECT_EQ(tree.shell("cat " + Quoted(debug + "/Журнал.obj")), result.out);
        }
    }
}

// A DIRECTORY inside a bare repository's records, named outside the ANSI
// code page and past MAX_PATH, is refused: its branch Debug/x is a folder
// Debug that a run would purge.
TEST(CliNamesTest, ARepositorysRecordsAreRefusedAtAnyNameAndLength)
{
    for (bool longPath : {false, true}) {
        ShellTree tree;
        const Place place = PlaceIn(tree, longPath);
        const std::string records = place.linux + "/Хранилище";
        tree.shell("mkdir -p " + Quoted(records + "/refs/heads/Debug") + " && touch " + Quoted(records + "/HEAD") +
                   " " + Quoted(records + "/config") + " " + Quoted(records + "/refs/heads/Debug/x"));
        CliResult result = RunCli({tree.path(place.windows + "\\Хранилище\\refs\\heads")});
        EXPECT_EQ(result.status, 2u) << result.out << result.err;
        EXPECT_NE(result.err.find("inside a version-control system's records"), std::string::npos) << result.err;
        EXPECT_EQ(tree.shell("ls " + Quoted(records + "/refs/heads/Debug")), "x\n") << longPath;
    }
}

// DIRECTORYs named outside the ANSI code page: one inside another is
// cleaned once, with it, and one that holds .tarnwick-keep is named.
TEST(CliNamesTest, GivenFoldersOfAnyNameAreKnownByTheirRealPaths)
{
    ShellTree tree;
    tree.shell("mkdir -p Проект/подпапка Хранить && printf x > Проект/подпапка/a.obj && touch Хранить/.tarnwick-keep "
               "Хранить/b.obj");
    const std::string inner = tree.path("Проект\\подпапка");
    CliResult result = RunCli({"--dry-run", inner, tree.path("Проект"), tree.path("Хранить")});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(CrLfLines(result.out), (Lines{"Would delete file " + inner + "\\a.obj"}));
    const Lines messages = CrLfLines(result.err);
    ASSERT_EQ(messages.size(), 2u) << result.err;
    EXPECT_NE(messages[0].find(" lies inside "), std::string::npos) << result.err;
    EXPECT_NE(messages[1].find(": it holds .tarnwick-keep"), std::string::npos) << result.err;
}
