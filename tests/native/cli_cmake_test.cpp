// --also cmake on build trees that a real cmake made and built: in source,
// out of source, a build tree holding its own sources (cmake run in the
// project's root on a source folder below it), build trees inside source
// trees, and a build tree made in a folder full of someone's files. Only
// what CMake made there goes; every source stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

// A project of two targets, one in a folder of its own.
void MakeProject(const TempTree& tree, const std::string& src)
{
    tree.file(src + "/CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.10)\nproject(demo CXX)\nadd_subdirectory(lib)\n"
              "add_executable(app main.cpp)\ntarget_link_libraries(app g)\n");
    tree.file(src + "/main.cpp", "int g();\nint main() { return g(); }\n");
    tree.file(src + "/lib/CMakeLists.txt", "add_library(g STATIC g.cpp)\n");
    tree.file(src + "/lib/g.cpp", "int g() { return 0; }\n");
}

// Configures and builds with a real cmake; `cwd` empty for the test's own.
void Build(const std::vector<std::string>& configure, const std::string& cwd, const std::string& buildDir)
{
    std::vector<std::string> argv = {"cmake"};
    argv.insert(argv.end(), configure.begin(), configure.end());
    ProcessOptions options;
    options.cwd = cwd;
    ProcessResult made = RunProcess(argv, options);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    ProcessResult built = RunProcess({"cmake", "--build", buildDir}, options);
    ASSERT_EQ(built.status, 0) << built.out << built.err;
}

// The entries of `listing` below `prefix`, or all when it is empty.
std::vector<std::string> Under(const std::vector<std::string>& listing, const std::string& prefix)
{
    std::vector<std::string> under;
    for (const std::string& entry : listing)
        if (entry.rfind(prefix, 0) == 0) under.push_back(entry);
    return under;
}

// Runs `--modern --also cmake` with one job and with eight on two copies
// made the same way, and checks that both left the same tree.
std::vector<std::string> CleanTwice(const std::function<void(const TempTree&)>& make, const std::string& below)
{
    std::vector<std::string> left[2];
    std::string out[2];
    const char* jobs[2] = {"1", "8"};
    for (int i = 0; i < 2; ++i) {
        TempTree tree, outside;
        outside.file("CMakeLists.txt");
        outside.file("Debug/canary.obj");
        make(tree);
        ProcessResult result = RunTarnwick({"--modern", "--also", "cmake", "--jobs", jobs[i], tree.path(below)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(outside.exists("Debug/canary.obj"));
        left[i] = tree.listing();
        out[i] = result.out;
        for (std::size_t at; (at = out[i].find(tree.root())) != std::string::npos;)
            out[i].replace(at, tree.root().size(), "");
    }
    EXPECT_EQ(left[0], left[1]);
    EXPECT_EQ(out[0], out[1]);
    return left[0];
}

const std::vector<std::string> kSources = {"src/",          "src/CMakeLists.txt", "src/lib/", "src/lib/CMakeLists.txt",
                                           "src/lib/g.cpp", "src/main.cpp"};

}  // namespace

// The reproduction: cmake run in the project's root on its src folder.
// Only CMake's products go from the root; the sources below it, the
// headers and the notes beside them stay.
TEST(CMakeTreeTest, ABuildTreeHoldingItsSourcesLosesOnlyWhatCMakeMade)
{
    for (const char* generator : {"Unix Makefiles", "Ninja"}) {
        std::vector<std::string> left = CleanTwice(
            [generator](const TempTree& tree) {
                MakeProject(tree, "proj/src");
                tree.file("proj/include/g.h");
                tree.file("proj/docs/notes.md");
                tree.file("proj/notes.txt");
                Build({"-G", generator, "src"}, tree.path("proj"), ".");
                ASSERT_TRUE(tree.exists("proj/CMakeCache.txt"));
            },
            "proj");
        std::vector<std::string> expected = {"proj/",         "proj/docs/",       "proj/docs/notes.md",
                                             "proj/include/", "proj/include/g.h", "proj/notes.txt"};
        for (const std::string& source : kSources) expected.push_back("proj/" + source);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Under(left, "proj/"), expected) << generator;
    }
}

// Out of source: the whole build tree goes, built library folder and all.
TEST(CMakeTreeTest, AnOutOfSourceBuildTreeGoesWhole)
{
    for (const char* generator : {"Unix Makefiles", "Ninja"}) {
        std::vector<std::string> left = CleanTwice(
            [generator](const TempTree& tree) {
                MakeProject(tree, "src");
                Build({"-G", generator, "-S", tree.path("src"), "-B", tree.path("build")}, "", tree.path("build"));
            },
            "");
        EXPECT_EQ(left, kSources) << generator;
    }
}

// In source: CMake's own files beside each CMakeLists.txt go; the
// generator's Makefile and the programs built stay with the sources.
TEST(CMakeTreeTest, AnInSourceBuildKeepsEveryFolderWithACMakeLists)
{
    std::vector<std::string> left = CleanTwice(
        [](const TempTree& tree) {
            MakeProject(tree, "src");
            Build({"-S", tree.path("src"), "-B", tree.path("src")}, "", tree.path("src"));
        },
        "src");
    std::vector<std::string> expected = kSources;
    for (const char* made : {"src/Makefile", "src/app", "src/lib/Makefile", "src/lib/libg.a"}) expected.push_back(made);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// Build trees inside the source tree, one of them nested in another's
// folder of its own: each goes whole, the sources around them stay.
TEST(CMakeTreeTest, BuildTreesInsideTheSourcesGoWhole)
{
    std::vector<std::string> left = CleanTwice(
        [](const TempTree& tree) {
            MakeProject(tree, "src");
            Build({"-S", tree.path("src"), "-B", tree.path("src/build")}, "", tree.path("src/build"));
            Build({"-G", "Ninja", "-S", tree.path("src"), "-B", tree.path("src/out/ninja")}, "",
                  tree.path("src/out/ninja"));
            tree.file("src/out/README.md");
        },
        "");
    std::vector<std::string> expected = kSources;
    for (const char* kept : {"src/out/", "src/out/README.md"}) expected.push_back(kept);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// A build tree made in a folder that holds someone's own files (their
// home, a shared drive): what CMake made goes, nothing else of theirs.
TEST(CMakeTreeTest, ABuildTreeInSomeonesFolderTakesNothingOfTheirs)
{
    std::vector<std::string> left = CleanTwice(
        [](const TempTree& tree) {
            MakeProject(tree, "src");
            for (const char* own : {"home/letter.txt", "home/photos/a.jpg", "home/Makefile.old", "home/app.txt",
                                    "home/work/Game.sln", "home/work/Game/Game.vcxproj", "home/tool/app"})
                tree.file(own);
            Build({"-S", tree.path("src"), "-B", tree.path("home")}, "", tree.path("home"));
        },
        "home");
    EXPECT_EQ(Under(left, "home/"),
              (std::vector<std::string>{"home/", "home/Makefile.old", "home/app.txt", "home/letter.txt", "home/photos/",
                                        "home/photos/a.jpg", "home/tool/", "home/tool/app", "home/work/",
                                        "home/work/Game.sln", "home/work/Game/", "home/work/Game/Game.vcxproj"}));
    EXPECT_EQ(Under(left, "src/"), kSources);
}
