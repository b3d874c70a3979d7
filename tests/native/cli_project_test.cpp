// Projects: --by-project's table and JSON on a realistic workspace, checked
// against the files on disk, and --interactive's question per project on a
// real pseudo-terminal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <map>

#include "run_summary.h"
#include "tarnwick_process.h"
#include "temp_tree.h"
#include "terminal_run.h"

namespace {

const std::time_t kNow = std::time(nullptr);
const std::time_t kDay = 86400;

// A by-product of the workspace: the project it belongs to, its size and
// its modification time.
struct ByProduct {
    const char* path;
    const char* project;
    std::size_t bytes;
    std::time_t age;  // seconds before now
};

// A build output folder that goes, and its project.
struct OutputFolder {
    const char* path;
    const char* project;
};

// Today's shapes: a Visual Studio 2022 solution with x64/Debug, .vs and a
// solution nested in it; a 2008 solution with its .vcproj; a CMake project
// built out of its sources in build/; a project file with no solution
// above; loose by-products at the top.
const ByProduct kByProducts[] = {
    {"stray.obj", ".", 100, 400 * kDay},
    {"Engine2022/x64/Debug/Engine2022.exe", "Engine2022", 50000, 100 * kDay},
    {"Engine2022/x64/Debug/Engine2022.pdb", "Engine2022", 30000, 95 * kDay},
    {"Engine2022/x64/Debug/Engine2022.ilk", "Engine2022", 7000, 100 * kDay},
    {"Engine2022/Core/x64/Debug/core.obj", "Engine2022", 20000, 91 * kDay},
    {"Engine2022/Core/x64/Debug/vc143.pdb", "Engine2022", 15000, 120 * kDay},
    {"Engine2022/Core/x64/Debug/Core.tlog/CL.read.1.tlog", "Engine2022", 40, 120 * kDay},
    {"Engine2022/Core/x64/Release/core.obj", "Engine2022", 18000, 200 * kDay},
    {"Engine2022/ThirdParty/zlib/x64/Release/zlib.lib", "Engine2022/ThirdParty/zlib", 9000, 300 * kDay},
    {"Legacy2008/Legacy2008.ncb", "Legacy2008", 6000, 800 * kDay},
    {"Legacy2008/Debug/main.obj", "Legacy2008", 3000, 800 * kDay},
    {"Legacy2008/Debug/BuildLog.htm", "Legacy2008", 500, 800 * kDay},
    {"Legacy2008/Release/Legacy2008.exe", "Legacy2008", 4000, 760 * kDay},
    {"Tools/Gen/build/Debug/gen.exe", "Tools/Gen", 8000, 3 * kDay},
    {"Tools/Gen/build/gen.dir/Debug/main.obj", "Tools/Gen", 2500, 3 * kDay},
    {"Samples/Viewer/Debug/viewer.obj", "Samples/Viewer", 1200, 15 * kDay},
};

const OutputFolder kOutputFolders[] = {
    {"Engine2022/x64/Debug", "Engine2022"},
    {"Engine2022/Core/x64/Debug", "Engine2022"},
    {"Engine2022/Core/x64/Release", "Engine2022"},
    {"Engine2022/ThirdParty/zlib/x64/Release", "Engine2022/ThirdParty/zlib"},
    {"Legacy2008/Debug", "Legacy2008"},
    {"Legacy2008/Release", "Legacy2008"},
    {"Tools/Gen/build/Debug", "Tools/Gen"},
    {"Tools/Gen/build/gen.dir/Debug", "Tools/Gen"},
    {"Samples/Viewer/Debug", "Samples/Viewer"},
};

// Folders where a by-product and the project file beside it are listed
// in an order the test cannot choose: some list the object file first.
const int kLooseProjects = 8;

// What stays, and makes the projects.
const char* const kKept[] = {
    "Engine2022/Engine2022.sln",
    "Engine2022/.vs/Engine2022/v17/.suo",
    "Engine2022/Core/Core.vcxproj",
    "Engine2022/Core/main.cpp",
    "Engine2022/ThirdParty/zlib/zlib.sln",
    "Engine2022/ThirdParty/zlib/zlib.vcxproj",
    "Legacy2008/Legacy2008.sln",
    "Legacy2008/Legacy2008.vcproj",
    "Tools/Gen/CMakeLists.txt",
    "Tools/Gen/src/main.cpp",
    "Tools/Gen/build/CMakeCache.txt",
    "Tools/Gen/build/CMakeFiles/CMakeOutput.log",
    "Samples/Viewer/Viewer.vcxproj",
    "Docs/readme.txt",
};

std::string Loose(int i) { return "Samples/Loose" + std::to_string(i); }

void MakeWorkspace(const TempTree& tree)
{
    for (const char* path : kKept) tree.file(path, "kept");
    for (const ByProduct& file : kByProducts) {
        tree.file(file.path, std::string(file.bytes, 'b'));
        SetModified(tree.path(file.path), kNow - file.age);
    }
    // Made in both orders: a file system that lists in the order of making
    // (or its reverse) then has folders of either order too.
    for (int i = 0; i < kLooseProjects; ++i) {
        if (i % 2 == 1) tree.file(Loose(i) + "/Loose.vcxproj", "kept");
        tree.file(Loose(i) + "/loose.obj", std::string(10 + static_cast<std::size_t>(i), 'o'));
        SetModified(tree.path(Loose(i) + "/loose.obj"), kNow - 2 * kDay);
        if (i % 2 == 0) tree.file(Loose(i) + "/Loose.vcxproj", "kept");
    }
}

std::size_t OnDisk(const TempTree& tree, const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(tree.path(path).c_str(), &info), 0) << path;
    return static_cast<std::size_t>(info.st_size);
}

struct Expected {
    std::uint64_t files = 0, folders = 0, bytes = 0;
    std::time_t newest = 0;
};

// Each project's figures, from the files on disk.
std::map<std::string, Expected> ExpectedProjects(const TempTree& tree)
{
    std::map<std::string, Expected> projects;
    auto add = [&](const std::string& path, const std::string& project) {
        struct stat info {};
        EXPECT_EQ(::lstat(tree.path(path).c_str(), &info), 0) << path;
        Expected& row = projects[project];
        ++row.files;
        row.bytes += OnDisk(tree, path);
        row.newest = std::max(row.newest, info.st_mtime);
    };
    for (const ByProduct& file : kByProducts) add(file.path, file.project);
    for (int i = 0; i < kLooseProjects; ++i) add(Loose(i) + "/loose.obj", Loose(i));
    for (const OutputFolder& folder : kOutputFolders) ++projects[folder.project].folders;
    return projects;
}

// The JSON array of the summary, largest first, then by path.
std::string ProjectsArray(const std::map<std::string, Expected>& projects)
{
    std::vector<std::pair<std::string, Expected>> rows(projects.begin(), projects.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
    std::string array;
    for (const auto& [path, row] : rows)
        array += std::string(array.empty() ? "" : ",") + "{\"project\":\"" + path +
                 "\",\"files\":" + std::to_string(row.files) + ",\"folders\":" + std::to_string(row.folders) +
                 ",\"bytes\":" + std::to_string(row.bytes) + ",\"last_built\":" + std::to_string(row.newest) + "}";
    return "\"projects\":[" + array + "]";
}

// The JSON line about `path`.
std::string LineAbout(const std::vector<std::string>& lines, const std::string& path)
{
    for (const std::string& line : lines)
        if (line.find("\"path\":\"" + path + "\",") != std::string::npos) return line;
    return "";
}

// Whether the walk lists `first` before `second` in `folder`, as readdir does.
bool ListedBefore(const std::string& folder, const std::string& first, const std::string& second)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    int seen = 0;
    bool before = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (first == entry->d_name && seen == 0) before = true;
        if (first == entry->d_name || second == entry->d_name) ++seen;
    }
    ::closedir(dir);
    return before;
}

TEST(ProjectTest, EveryProjectsFiguresAreThoseOfItsFilesOnDisk)
{
    TempTree tree;
    MakeWorkspace(tree);
    const std::map<std::string, Expected> expected = ExpectedProjects(tree);
    bool objectFileFirst = false;
    for (int i = 0; i < kLooseProjects; ++i)
        objectFileFirst = objectFileFirst || ListedBefore(tree.path(Loose(i)), "loose.obj", "Loose.vcxproj");
    EXPECT_TRUE(objectFileFirst) << "no folder lists its object file before its project file";

    ProcessResult result = RunTarnwick({"--dry-run", "--json", "--by-project", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(ProjectsArray(expected)), std::string::npos) << lines.back() << "\n"
                                                                             << ProjectsArray(expected);
    // Every object names its project, also the ones written before the
    // project file beside them was listed.
    auto expectProject = [&](const std::string& path, const std::string& project) {
        const std::string line = LineAbout(lines, tree.path(path));
        EXPECT_NE(line.find(",\"project\":\"" + project + "\"}"), std::string::npos) << path << ": " << line;
    };
    for (const ByProduct& file : kByProducts) expectProject(file.path, file.project);
    for (const OutputFolder& folder : kOutputFolders) expectProject(folder.path, folder.project);
    for (int i = 0; i < kLooseProjects; ++i) expectProject(Loose(i) + "/loose.obj", Loose(i));
    EXPECT_EQ(lines.size(), std::size(kByProducts) + std::size(kOutputFolders) + kLooseProjects + 1);

    // The table: one row per project, largest first, and the total.
    result = RunTarnwick({"--dry-run", "--quiet", "-p", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> table = SplitLines(result.err);
    ASSERT_EQ(table.size(), expected.size() + 3) << result.err;
    EXPECT_EQ(table[0], "By project, largest first:");
    auto row = [&](const std::string& path, const char* size, const char* files, const char* folders,
                   const char* built) {
        char text[200];
        std::snprintf(text, sizeof text, "  %-26s %10s %13s %13s  %s", path.c_str(), size, files, folders, built);
        return std::string(text);
    };
    EXPECT_EQ(table[2], row("Engine2022", "136.8 KiB", "7 files", "3 folders", "3 months ago"));
    EXPECT_EQ(table[3], row("Legacy2008", "13.2 KiB", "4 files", "2 folders", "2 years ago"));
    EXPECT_EQ(table[4], row("Tools/Gen", "10.3 KiB", "2 files", "2 folders", "3 days ago"));
    EXPECT_EQ(table[5], row("Engine2022/ThirdParty/zlib", "8.8 KiB", "1 file", "1 folder", "10 months ago"));
    EXPECT_EQ(table[6], row("Samples/Viewer", "1.2 KiB", "1 file", "1 folder", "2 weeks ago"));
    EXPECT_EQ(table[7], row(".", "100 B", "1 file", "0 folders", "13 months ago"));
    EXPECT_EQ(table.back(), row("Total", "170.4 KiB", "24 files", "9 folders", "14 projects"));
    // Nothing changed, and the real run takes what the preview listed.
    EXPECT_TRUE(tree.exists("Engine2022/x64/Debug/Engine2022.exe"));
}

// A solution at DIRECTORY: what has no solution nearer is its own, also a
// project file below it, and a solution below is still a project of its own.
TEST(ProjectTest, ASolutionAtTheTopTakesWhatNoNearerSolutionHolds)
{
    TempTree tree;
    tree.file("Workspace.sln");
    tree.file("top.obj", "12");
    tree.file("Viewer/Viewer.vcxproj");
    tree.file("Viewer/Debug/v.obj", "123");
    tree.file("Game/Game.slnx");
    tree.file("Game/Debug/g.obj", "1234");
    tree.file("Game/Engine/Engine.vcxproj");
    tree.file("Game/Engine/e.pdb", "12345");
    tree.file("Lib/CMakeLists.txt");
    tree.file("Lib/CMakeCache.txt");  // built in its sources
    tree.file("Lib/l.obj", "1");
    ProcessResult result = RunTarnwick({"--dry-run", "--json", "-p", tree.root() + "/"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"projects\":[{\"project\":\"Game\",\"files\":2,\"folders\":1,\"bytes\":9,"),
              std::string::npos)
        << lines.back();
    EXPECT_NE(lines.back().find("{\"project\":\".\",\"files\":3,\"folders\":1,\"bytes\":6,"), std::string::npos)
        << lines.back();
}

// What a run by project deletes, and what it shows, is the same on one
// thread and on eight.
TEST(ProjectTest, OneThreadAndEightGiveTheSameProjects)
{
    std::string shown[2];
    std::vector<std::string> left[2];
    const char* jobs[2] = {"1", "8"};
    for (int i = 0; i < 2; ++i) {
        TempTree tree;
        MakeWorkspace(tree);
        ProcessResult result = RunTarnwick({"--yes", "--json", "-p", "--jobs", jobs[i], tree.root()});
        EXPECT_EQ(result.status, 0) << result.err;
        // The paths below the tree, the objects and the table.
        std::string out = result.out + result.err;
        for (std::size_t at; (at = out.find(tree.root())) != std::string::npos;)
            out.replace(at, tree.root().size(), "ROOT");
        shown[i] = out;
        left[i] = tree.listing();
        EXPECT_FALSE(tree.exists("Engine2022/x64/Debug"));
        EXPECT_TRUE(tree.exists("Engine2022/Engine2022.sln"));
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(left[0], left[1]);
}

// --interactive needs a person at a terminal: without one it is a usage
// error, and nothing is touched.
TEST(ProjectTest, InteractiveWithoutATerminalIsAUsageError)
{
    TempTree tree;
    MakeWorkspace(tree);
    const std::vector<std::string> before = Snapshot(tree.root());
    ProcessResult result = RunTarnwick({"--interactive", tree.root()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--interactive asks on a terminal"), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(tree.root()), before);
}

// Two DIRECTORYs: each one's projects are found below it and shown under
// it, projects of the same name in both stay apart, and one table holds
// them all.
TEST(ProjectTest, SeveralDirectoriesMakeOneTableWithEachProjectUnderItsDirectory)
{
    TempTree tree;
    const char* const files[][2] = {{"a/Game/Game.sln", ""},     {"a/Game/Debug/game.obj", "3000"},
                                    {"a/Tool/Tool.vcxproj", ""}, {"a/Tool/Debug/tool.obj", "1000"},
                                    {"b/Game/Game.sln", ""},     {"b/Game/x64/Release/game.exe", "2000"},
                                    {"b/loose.pdb", "500"}};
    for (const auto& [path, bytes] : files) {
        tree.file(path, std::string(static_cast<std::size_t>(std::atoi(bytes)), 'x'));
        SetModified(tree.path(path), kNow - 3 * kDay);
    }
    TarnwickRun run;
    run.args = {"--dry-run", "--quiet", "-p", "a", "b"};
    run.process.cwd = tree.root();
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> expected = {
        "By project, largest first:",
        "  Project       Size         Files       Folders  Last built",
        "  a/Game     2.9 KiB        1 file      1 folder  3 days ago",
        "  b/Game     2.0 KiB        1 file      1 folder  3 days ago",
        "  a/Tool      1000 B        1 file      1 folder  3 days ago",
        "  b            500 B        1 file     0 folders  3 days ago",
        "  Total      6.3 KiB       4 files     3 folders  4 projects",
    };
    EXPECT_EQ(SplitLines(result.err), expected) << result.err;

    run.args = {"--dry-run", "--json", "-p", "a", "b"};
    result = RunTarnwick(run);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = SplitLines(result.out);
    EXPECT_NE(LineAbout(lines, tree.path("a/Game/Debug/game.obj")).find(",\"project\":\"a/Game\"}"), std::string::npos)
        << result.out;
    EXPECT_NE(LineAbout(lines, tree.path("b/Game/x64/Release")).find(",\"project\":\"b/Game\"}"), std::string::npos)
        << result.out;
    EXPECT_NE(LineAbout(lines, tree.path("b/loose.pdb")).find(",\"project\":\"b\"}"), std::string::npos) << result.out;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"projects\":[{\"project\":\"a/Game\",\"files\":1,\"folders\":1,\"bytes\":3000,"),
              std::string::npos)
        << lines.back();
}

// Three projects of different sizes, asked about largest first.
struct QuestionTree {
    TempTree tree;
    QuestionTree()
    {
        tree.file("Big/Big.sln");
        tree.file("Big/x64/Debug/big.exe", std::string(3000, 'b'));
        tree.file("Mid/Mid.vcxproj");
        tree.file("Mid/Debug/mid.obj", std::string(2000, 'm'));
        tree.file("Small/Small.sln");
        tree.file("Small/small.pdb", std::string(1000, 's'));
    }
    std::vector<std::string> Of(const char* project) const { return Snapshot(tree.path(project)); }
};

struct ChoiceCase {
    const char* name;
    std::vector<const char*> keys;  // one answer per question shown
    bool big, mid, small;           // which go
    int status;
};

void PrintTo(const ChoiceCase& choice, std::ostream* out) { *out << choice.name; }

class ProjectQuestionTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ProjectQuestionTest, OnlyTheProjectsChosenAreCleaned)
{
    QuestionTree workspace;
    const TempTree& tree = workspace.tree;
    const std::vector<std::string> before[3] = {workspace.Of("Big"), workspace.Of("Mid"), workspace.Of("Small")};
    TerminalRun run({"-i", tree.root()}, {});
    const char* questions[3] = {"Big  2.9 KiB  built just now  (1 file, 1 folder)  clean? [y/N/a/q/?] ",
                                "Mid  2.0 KiB  built just now  (1 file, 1 folder)  clean? [y/N/a/q/?] ",
                                "Small  1000 B  built just now  (1 file, 0 folders)  clean? [y/N/a/q/?] "};
    std::size_t asked = 0;
    bool listed = false;
    for (const char* keys : GetParam().keys) {
        ASSERT_LT(asked, 3u);
        if (!listed) {
            ASSERT_TRUE(run.WaitFor(questions[asked])) << run.Shown();
        }
        listed = std::string(keys) == "?\n";
        if (std::string(keys) == "\x03") {
            run.Signal(SIGINT);
        } else {
            run.Type(keys);
        }
        if (std::string(keys) == "?\n") {
            // Its files listed, and asked again.
            ASSERT_TRUE(run.WaitFor("  file " + tree.path("Big/x64/Debug/big.exe") + "\r\n  directory " +
                                    tree.path("Big/x64/Debug") + "\r\n" + questions[asked]))
                << run.Shown();
            continue;
        }
        ++asked;
    }
    EXPECT_EQ(run.Finish(), GetParam().status) << run.Shown();
    const bool goes[3] = {GetParam().big, GetParam().mid, GetParam().small};
    const char* names[3] = {"Big", "Mid", "Small"};
    const char* kept[3] = {"Big/Big.sln", "Mid/Mid.vcxproj", "Small/Small.sln"};
    const char* byProducts[3] = {"Big/x64/Debug/big.exe", "Mid/Debug/mid.obj", "Small/small.pdb"};
    for (int i = 0; i < 3; ++i) {
        if (goes[i]) {
            EXPECT_FALSE(tree.exists(byProducts[i])) << names[i];
            EXPECT_TRUE(tree.exists(kept[i]));
        } else {
            EXPECT_EQ(workspace.Of(names[i]), before[i]) << names[i];
        }
    }
    if (GetParam().status == 1) {
        EXPECT_NE(run.Shown().find("tarnwick: nothing was deleted"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProjectQuestionTest,
    ::testing::Values(ChoiceCase{"YesNoYes", {"y\n", "n\n", "y\n"}, true, false, true, 0},
                      ChoiceCase{"NoByDefault", {"\n", "N\n", "no\n"}, false, false, false, 1},
                      ChoiceCase{"AllFromTheFirst", {"a\n"}, true, true, true, 0},
                      ChoiceCase{"NoThenAll", {"n\n", "a\n"}, false, true, true, 0},
                      ChoiceCase{"YesThenQuit", {"y\n", "q\n"}, true, false, false, 0},
                      ChoiceCase{"QuitAtOnce", {"q\n"}, false, false, false, 1},
                      ChoiceCase{"ListThenYes", {"?\n", "y\n", "n\n", "n\n"}, true, false, false, 0},
                      ChoiceCase{"EndOfInputAfterYes", {"y\n", "\x04"}, false, false, false, 1},
                      ChoiceCase{"CtrlCAfterYes", {"y\n", "\x03"}, false, false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The preview's table comes before the questions, and what was made
// while they were asked goes only where it lies in a project chosen.
TEST(ProjectQuestionTest, WhatWasMadeSinceThePreviewGoesOnlyInAProjectChosen)
{
    QuestionTree workspace;
    const TempTree& tree = workspace.tree;
    TerminalRun run({"--interactive", "--jobs", "8", tree.root()}, {});
    ASSERT_TRUE(run.WaitFor("Big  2.9 KiB  built")) << run.Shown();
    EXPECT_NE(run.Shown().find("By project, largest first:"), std::string::npos) << run.Shown();
    EXPECT_NE(run.Shown().find("  Total"), std::string::npos) << run.Shown();
    tree.file("Big/x64/Debug/new.pdb");
    tree.file("Big/New/Debug/new.obj");
    tree.file("Mid/Debug/new.obj");
    tree.file("Mid/Added/x.obj");
    tree.file("Outside.obj");
    run.Type("y\n");
    ASSERT_TRUE(run.WaitFor("Mid  2.0 KiB  built")) << run.Shown();
    run.Type("n\n");
    ASSERT_TRUE(run.WaitFor("Small  1000 B  built")) << run.Shown();
    run.Type("n\n");
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    EXPECT_FALSE(tree.exists("Big/x64/Debug"));
    EXPECT_FALSE(tree.exists("Big/New/Debug"));
    EXPECT_TRUE(tree.exists("Mid/Debug/new.obj"));
    EXPECT_TRUE(tree.exists("Mid/Debug/mid.obj"));
    EXPECT_TRUE(tree.exists("Mid/Added/x.obj"));
    EXPECT_TRUE(tree.exists("Outside.obj"));
    EXPECT_TRUE(tree.exists("Small/small.pdb"));
}

// The question per project with the other options: the trash, the age
// limit, an exclusion and today's rules; what they keep stays in a chosen
// project too.
TEST(ProjectQuestionTest, TheOtherOptionsStillKeepWhatTheyKeepInAProjectChosen)
{
    QuestionTree workspace;
    const TempTree& tree = workspace.tree;
    TempTree data;
    tree.file("Big/recent.obj");
    tree.file("Mid/keep.obj", std::string(500, 'k'));
    for (const char* old : {"Big/x64/Debug/big.exe", "Big/x64/Debug", "Mid/Debug/mid.obj", "Mid/Debug", "Mid/keep.obj",
                            "Small/small.pdb"})
        SetModified(tree.path(old), kNow - 10 * kDay);
    TerminalRun run({"-i", "--modern", "--trash", "--older-than", "2d", "--exclude", "Mid/keep.obj", "--jobs", "8",
                     tree.root()},
                    {"XDG_DATA_HOME=" + data.root()});
    ASSERT_TRUE(run.WaitFor("Big  2.9 KiB  built 10 days ago  (1 file, 2 folders)  clean? [y/N/a/q/?] "))
        << run.Shown();
    run.Type("y\n");
    ASSERT_TRUE(run.WaitFor("Mid  2.0 KiB  built 10 days ago  (1 file, 1 folder)  clean? [y/N/a/q/?] ")) << run.Shown();
    run.Type("y\n");
    ASSERT_TRUE(run.WaitFor("Small  1000 B  built 10 days ago  (1 file, 0 folders)  clean? [y/N/a/q/?] "))
        << run.Shown();
    run.Type("n\n");
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    EXPECT_FALSE(tree.exists("Big/x64"));  // today's rules: the platform folder it emptied goes too
    EXPECT_FALSE(tree.exists("Mid/Debug"));
    EXPECT_TRUE(tree.exists("Big/recent.obj"));
    EXPECT_TRUE(tree.exists("Mid/keep.obj"));
    EXPECT_TRUE(tree.exists("Small/small.pdb"));
    EXPECT_TRUE(data.exists("Trash/files/Debug")) << run.Shown();
}

// Two DIRECTORYs holding projects of the same names: one question per
// project over both, largest first, and each folder loses only what lies
// in the projects chosen in it.
TEST(ProjectQuestionTest, OverTwoDirectoriesOnlyTheProjectsChosenInEachAreCleaned)
{
    TempTree tree;
    tree.file("a/Game/Game.sln");
    tree.file("a/Game/Debug/game.obj", std::string(3000, 'g'));
    tree.file("a/Tool/Tool.vcxproj");
    tree.file("a/Tool/Debug/tool.obj", std::string(1000, 't'));
    tree.file("b/Game/Game.sln");
    tree.file("b/Game/Debug/game.obj", std::string(2000, 'g'));
    tree.file("b/Tool/Tool.vcxproj");
    tree.file("b/Tool/Debug/tool.obj", std::string(500, 't'));
    const std::vector<std::string> keptBefore[2] = {Snapshot(tree.path("b/Game")), Snapshot(tree.path("a/Tool"))};
    const std::string a = tree.path("a");
    const std::string b = tree.path("b");
    TerminalRun run({"-i", "--jobs", "8", a, b}, {});
    const std::pair<std::string, const char*> asked[] = {
        {a + "/Game  2.9 KiB  built just now  (1 file, 1 folder)  clean? [y/N/a/q/?] ", "y\n"},
        {b + "/Game  2.0 KiB  built just now  (1 file, 1 folder)  clean? [y/N/a/q/?] ", "n\n"},
        {a + "/Tool  1000 B  built just now  (1 file, 1 folder)  clean? [y/N/a/q/?] ", "n\n"},
        {b + "/Tool  500 B  built just now  (1 file, 1 folder)  clean? [y/N/a/q/?] ", "y\n"},
    };
    for (const auto& [question, answer] : asked) {
        ASSERT_TRUE(run.WaitFor(question)) << run.Shown();
        run.Type(answer);
    }
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    EXPECT_FALSE(tree.exists("a/Game/Debug"));
    EXPECT_FALSE(tree.exists("b/Tool/Debug"));
    EXPECT_TRUE(tree.exists("a/Game/Game.sln"));
    EXPECT_TRUE(tree.exists("b/Tool/Tool.vcxproj"));
    EXPECT_EQ(Snapshot(tree.path("b/Game")), keptBefore[0]);
    EXPECT_EQ(Snapshot(tree.path("a/Tool")), keptBefore[1]);
}

}  // namespace
