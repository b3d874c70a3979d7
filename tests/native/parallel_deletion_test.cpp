// The engine deleting on eight threads against faults only a file system
// in memory shows on cue: the lines, the reports in their order, the
// folders' counts and the tree left are those of the run on one thread;
// a stop deletes nothing without its line, and nothing twice.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "engine_run.h"
#include "heard_outcomes.h"
#include "memory_file_system.h"

namespace {

struct Fault {
    const char* name;
    // A plain function pointer takes only lambdas without captures. State for a hook is captured
    // by the inner lambda, which refers to the file system that Clean keeps alive for the whole
    // run.
    void (*apply)(MemoryFileSystem& files);
};

// Each of the 12 projects has 20 .obj files beside a keep.cpp, and 16 files under Debug. With the
// 800 in one Release folder, that makes 12 * 36 + 800 = 1232 files to delete.
void MakeTree(MemoryFileSystem& files)
{
    for (int p = 0; p < 12; ++p) {
        const std::string project = "/t/p" + std::to_string(p);
        for (int f = 0; f < 20; ++f) files.MakeFile(project + "/f" + std::to_string(f) + ".obj", 10 + f);
        files.MakeFile(project + "/keep.cpp");
        for (int f = 0; f < 15; ++f) files.MakeFile(project + "/Debug/x" + std::to_string(f) + ".txt", 100);
        files.MakeFile(project + "/Debug/sub/deeper/y.pdb", 7);
        files.MakeFolder(project + "/Debug/empty");
    }
    for (int f = 0; f < 800; ++f) files.MakeFile("/t/huge/Release/h" + std::to_string(f) + ".o", 3);
}

// clang-format off
const Fault kFaults[] = {
    {"None", [](MemoryFileSystem&) {}},
    {"DeletionsFailInSeveralFoldersAtOnce", [](MemoryFileSystem& files) {
        // By path, whichever thread gets there first: each turns into a
        // folder just before its deletion.
        files.beforeAction = [&files](const std::string& path) {
            static const std::set<std::string> kRefused = {
                "/t/p0/f1.obj", "/t/p0/f2.obj", "/t/p4/Debug/x9.txt", "/t/p6/f19.obj",
                "/t/p9/Debug/sub/deeper/y.pdb", "/t/huge/Release/h0.o", "/t/huge/Release/h799.o"};
            if (kRefused.count(path) == 0) return;
            files.Remove(path);
            files.MakeFolder(path);
        };
    }},
    {"ListingsBreakInSeveralFolders", [](MemoryFileSystem& files) {
        files.BreakListing("/t/p2", 9);
        files.BreakListing("/t/p5/Debug", 6);
        files.BreakListing("/t/huge/Release", 300);
    }},
    {"AnotherProcessMeanwhile", [](MemoryFileSystem& files) {
        files.beforeAction = [&files](const std::string& path) {
            if (path == "/t/p1/f4.obj" || path == "/t/p7/Debug/x3.txt") files.Remove(path);  // gone since listed
            // The file appears just before Debug itself is removed, so the removal meets a folder
            // that is no longer empty.
            if (path == "/t/p3/Debug") files.MakeFile("/t/p3/Debug/new.obj");             // a build writing into it
        };
    }},
};
// clang-format on

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// A run of the engine over /t, its log and every report it gave, as the
// command line hears them.
struct EngineRun {
    explicit EngineRun(MemoryFileSystem& files) : run("/t", files) {}
    void Clean(const RunModes& modes) { EXPECT_TRUE(run.Start(modes, &heard)); }
    TestRun run;
    HeardOutcomes heard{HeardOutcomes::Detail::Sizes};
};

RunModes OnThreads(int jobs)
{
    RunModes modes;
    modes.jobs = jobs;
    return modes;
}

struct CleanedRun {
    std::vector<std::string> lines;
    std::vector<std::string> heard;
    std::vector<std::string> left;
};

CleanedRun Clean(const Fault& fault, int jobs)
{
    MemoryFileSystem files;
    MakeTree(files);
    fault.apply(files);
    RunModes modes = OnThreads(jobs);
    modes.measureSizes = true;
    EngineRun engine(files);
    engine.Clean(modes);
    CleanedRun run;
    run.lines = engine.run.Lines();
    run.heard = engine.heard.outcomes;
    for (const ShownMessage& message : engine.run.host.messages) run.heard.push_back("message " + message.text);
    run.left = files.Listing("/t");
    return run;
}

class FaultTest : public ::testing::TestWithParam<Fault> {};

}  // namespace

TEST_P(FaultTest, EightThreadsGiveTheRunOfOne)
{
    const CleanedRun one = Clean(GetParam(), 1);
    const CleanedRun eight = Clean(GetParam(), 8);
    // Two empty runs would also be equal. This floor makes sure the comparison has real work
    // behind it.
    EXPECT_GT(one.lines.size(), 500u);
    EXPECT_EQ(eight.lines, one.lines);
    EXPECT_EQ(eight.heard, one.heard);
    EXPECT_EQ(eight.left, one.left);
}

// The fault's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParallelStopTest, NothingGoesWithoutItsLineNorTwice)
{
    for (int stopAfter : {1, 50, 400, 1000}) {
        MemoryFileSystem files;
        MakeTree(files);
        std::mutex mutex;
        std::map<std::string, int> attempts;
        files.beforeAction = [&](const std::string& path) {
            std::lock_guard<std::mutex> lock(mutex);
            ++attempts[path];
        };
        EngineRun run(files);
        run.heard.stopAfter = stopAfter;
        run.Clean(OnThreads(8));
        const MemoryLog& log = run.run.log;
        const HeardOutcomes& heard = run.heard;

        std::set<std::string> logged;
        for (int i = 0; i < log.Count(); ++i) {
            const std::string line = log.Line(i).str();
            logged.insert(line.substr(line.find(" /") + 1));
        }
        for (const auto& [path, count] : attempts) {
            EXPECT_EQ(count, 1) << path << " attempted more than once";
            // An emptied subfolder is removed without a line: its folder's line comes after.
            const bool emptied = path.find("/Debug/") != std::string::npos && path.rfind(".txt") == std::string::npos &&
                                 path.rfind(".pdb") == std::string::npos;
            if (!emptied) {
                EXPECT_EQ(logged.count(path), 1u) << path << " attempted without its line";
            }
        }
        std::size_t reported = 0;
        for (const std::string& report : heard.outcomes) reported += report.find(": ok") != std::string::npos;
        std::size_t gone = 0;
        for (const std::string& path : logged) gone += !files.Exists(path);
        EXPECT_EQ(reported, gone) << "each deletion made is reported, none that was not";
        EXPECT_LT(gone, 1500u) << "the stop stopped the run";

        // Every line has its report, in the order of the lines; those a
        // stop kept from starting are reported so, and answered in the log
        // after every action line, in the same order.
        std::vector<std::string> actions, answers, notAttempted;
        for (int i = 0; i < log.Count(); ++i) {
            const std::string line = log.Line(i).str();
            const std::string path = line.substr(line.find(" /") + 1);
            if (line.rfind("Stopped before ", 0) == 0) {
                answers.push_back(path);
                EXPECT_TRUE(files.Exists(path)) << line;
            } else {
                EXPECT_TRUE(answers.empty()) << "an action logged after the stop: " << line;
                actions.push_back(path);
            }
        }
        ASSERT_EQ(heard.outcomes.size(), actions.size()) << stopAfter;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(heard.outcomes[i].rfind(actions[i] + ": ", 0), 0u) << heard.outcomes[i];
            if (heard.outcomes[i].find(": not attempted") != std::string::npos) notAttempted.push_back(actions[i]);
        }
        EXPECT_EQ(notAttempted, answers);
    }
}

// A build output folder goes once its own files are gone, while a huge one
// walked before it is still being emptied on another thread.
TEST(ParallelRemovalTest, ABuildOutputFolderDoesNotWaitForAnotherOneStillBeingEmptied)
{
    MemoryFileSystem files;
    for (int f = 0; f < 200; ++f) files.MakeFile("/t/a/Release/h" + std::to_string(f) + ".o", 3);
    for (int f = 0; f < 5; ++f) files.MakeFile("/t/b/Debug/x" + std::to_string(f) + ".txt", 1);
    files.MakeFile("/t/b/Debug/sub/y.pdb", 1);
    std::mutex mutex;
    std::condition_variable removed;
    bool removalBegun = false;
    bool begunWhileHeld = false;
    std::vector<std::string> leftInside;
    files.beforeAction = [&](const std::string& path) {
        std::unique_lock<std::mutex> lock(mutex);
        if (path == "/t/b/Debug") {
            leftInside = files.Listing("/t/b/Debug");
            removalBegun = true;
            removed.notify_all();
        } else if (path == "/t/a/Release/h0.o") {
            begunWhileHeld = removed.wait_for(lock, std::chrono::seconds(10), [&] { return removalBegun; });
        }
    };
    EngineRun run(files);
    run.Clean(OnThreads(8));
    const MemoryLog& log = run.run.log;
    ASSERT_GT(log.Count(), 0);
    EXPECT_NE(log.Line(0).str().find("/t/a/Release/"), std::string::npos) << "the huge folder is walked first";
    EXPECT_TRUE(begunWhileHeld) << "held up by the deletions of the folder before it";
    EXPECT_TRUE(leftInside.empty()) << "removed before its own deletions were done";
    EXPECT_EQ(run.heard.outcomes.size(), 208u);
    EXPECT_EQ(files.Listing("/t"), (std::vector<std::string>{"a/", "b/"}));
}
