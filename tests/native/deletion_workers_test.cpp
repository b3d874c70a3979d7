// The deletion workers: outcomes handed back in the order submitted
// whatever order the workers finish in, a folder's removal only after
// the deletions of its contents (and every one before it when its contents
// are not told), the bound on jobs in flight, and a stop that
// starts nothing more. On the file system in memory, whose actions can be
// held up on cue, and on real folders.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "disposal/deletion_workers.h"
#include "memory_file_system.h"
#include "posix/file_system_posix.h"
#include "temp_tree.h"

namespace {

using Result = DeletionOutcome::Result;

// Holds up the action on one path, or every action, until released;
// counts the actions begun.
class Gate {
public:
    explicit Gate(MemoryFileSystem& files, std::string path) : m_path(std::move(path))
    {
        files.beforeAction = [this](const std::string& acted) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_begun.push_back(acted);
            m_changed.notify_all();
            if (m_every || acted == m_path) m_changed.wait(lock, [this] { return m_open; });
        };
    }
    // Every action.
    explicit Gate(MemoryFileSystem& files) : Gate(files, std::string()) { m_every = true; }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits until `count` actions have begun, or a long while when they
    // do not; gives those begun.
    std::vector<std::string> WaitForBegun(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_begun.size() >= count; });
        return m_begun;
    }
    std::vector<std::string> Begun()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_begun;
    }

private:
    std::string m_path;
    bool m_every = false;
    // Guards m_begun and m_open, which the workers and the test thread both use.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_begun;
    bool m_open = false;
};

// The held entries of every file and folder of `path` in the memory tree, by name.
std::map<std::string, std::unique_ptr<HeldEntry>> HoldAll(FileSystem& files, const std::string& path)
{
    std::map<std::string, std::unique_ptr<HeldEntry>> held;
    auto listing = files.OpenFolder(path.c_str());
    // A folder that could not be opened gives a null listing, and so an empty map.
    while (listing && listing->FindNextEntry()) {
        if (listing->Kind() == EntryKind::Dots) continue;
        std::string full = listing->GetFilePath().str();
        // Keyed by the last path component: for "/t/f0.obj" the last slash is at 2, so the key is
        // "f0.obj". The held entries go on living after the listing is closed on return.
        held[full.substr(full.rfind('/') + 1)] = listing->HoldEntry();
    }
    return held;
}

DeletionJob Delete(std::unique_ptr<HeldEntry> entry) { return {std::move(entry), DeletionJob::Action::RemoveFile}; }
DeletionJob Remove(std::unique_ptr<HeldEntry> entry) { return {std::move(entry), DeletionJob::Action::RemoveFolder}; }
// The removal of a folder whose contents were submitted from job `after` on.
DeletionJob RemoveAfter(std::unique_ptr<HeldEntry> entry, std::uint64_t after)
{
    return {std::move(entry), DeletionJob::Action::RemoveFolder, nullptr, after};
}

// Collects outcomes and checks they come in order, each once.
struct Outcomes {
    std::vector<DeletionOutcome> all;
    DeletionWorkers::Completion Collect()
    {
        // The callback appends without a lock, so two calls must not overlap. Tests that submit
        // from a second thread join it before they drain on their own.
        return [this](const DeletionOutcome& outcome) {
            // The number of outcomes so far is the sequence due next: the first must be 0, the
            // second 1. A gap, a repeat or a swap fails here.
            EXPECT_EQ(outcome.sequence, all.size()) << "handed back out of order";
            all.push_back(outcome);
        };
    }
    std::vector<Result> Results() const
    {
        std::vector<Result> results;
        for (const DeletionOutcome& outcome : all) results.push_back(outcome.result);
        return results;
    }
};

// Numbers are not padded, so a map sorts "f10.obj" before "f2.obj". The tests look entries up by
// name to submit them in number order.
std::string Name(int i) { return "f" + std::to_string(i) + ".obj"; }

}  // namespace

TEST(DeletionWorkersTest, OutcomesComeBackInTheOrderSubmittedWhateverOrderTheyFinishIn)
{
    MemoryFileSystem files;
    const int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) files.MakeFile("/t/" + Name(i));
    Gate gate(files, "/t/" + Name(0));
    auto held = HoldAll(files, "/t");
    Outcomes outcomes;
    // All 40 jobs fit in the bound of 64. With a smaller bound, Submit would wait for room while
    // the first is held, and this thread would never reach gate.Open().
    DeletionWorkers workers(4, 64);
    for (int i = 0; i < kFiles; ++i) workers.Submit(Delete(std::move(held[Name(i)])), outcomes.Collect());
    // Everything else goes while the first is held up, and waits behind it.
    gate.WaitForBegun(kFiles);
    while (files.Listing("/t").size() > 1) std::this_thread::yield();
    // By now 39 files are gone and only sequence 0 is unfinished. Poll must return without waiting
    // for it and hand back none of the others.
    workers.Poll(outcomes.Collect());
    EXPECT_TRUE(outcomes.all.empty()) << "handed back before the first had finished";
    gate.Open();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(kFiles, Result::Done));
    EXPECT_TRUE(files.Listing("/t").empty());
}

TEST(DeletionWorkersTest, AFolderIsRemovedOnlyOnceEveryDeletionBeforeItHasFinished)
{
    MemoryFileSystem files;
    for (int i = 0; i < 6; ++i) files.MakeFile("/t/Debug/" + Name(i));
    files.MakeFolder("/t/Debug/sub");
    // The last file is held, so five deletions can finish and the removals still have one to wait
    // for.
    Gate gate(files, "/t/Debug/" + Name(5));
    auto inside = HoldAll(files, "/t/Debug");
    auto top = HoldAll(files, "/t");
    Outcomes outcomes;
    // Eight workers for eight jobs: a removal that does not begin is waiting for its turn, not for
    // a free thread.
    DeletionWorkers workers(8, 64);
    for (int i = 0; i < 6; ++i) workers.Submit(Delete(std::move(inside[Name(i)])), outcomes.Collect());
    workers.Submit(Remove(std::move(inside["sub"])), outcomes.Collect());
    // Submitted after "sub", which has to be gone before Debug can be removed as an empty folder.
    workers.Submit(Remove(std::move(top["Debug"])), outcomes.Collect());
    gate.WaitForBegun(6);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong start
    for (const std::string& begun : gate.Begun())
        EXPECT_TRUE(begun.find(".obj") != std::string::npos) << begun << " began while a deletion before it ran";
    gate.Open();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(8, Result::Done));
    // Debug was submitted last and must also begin last, after the removal of "sub".
    EXPECT_EQ(gate.Begun().back(), "/t/Debug");
    EXPECT_FALSE(files.Exists("/t/Debug"));
}

// Debug/ holds f0 to f3 and sub/g.obj; before them comes `first`.
struct DebugFolder {
    explicit DebugFolder(MemoryFileSystem& files)
    {
        files.MakeFile("/t/first.obj");
        for (int i = 0; i < 4; ++i) files.MakeFile("/t/Debug/" + Name(i));
        files.MakeFile("/t/Debug/sub/g.obj");
        top = HoldAll(files, "/t");
        inside = HoldAll(files, "/t/Debug");
        sub = HoldAll(files, "/t/Debug/sub");
    }
    // In walk order: first, the files, sub's contents and sub, then Debug
    // with its contents from job 1 on.
    void SubmitAll(DeletionWorkers& workers, Outcomes& outcomes)
    {
        workers.Submit(Delete(std::move(top["first.obj"])), outcomes.Collect());
        for (int i = 0; i < 4; ++i) workers.Submit(Delete(std::move(inside[Name(i)])), outcomes.Collect());
        workers.Submit(Delete(std::move(sub["g.obj"])), outcomes.Collect());
        workers.Submit(RemoveAfter(std::move(inside["sub"]), 5), outcomes.Collect());
        workers.Submit(RemoveAfter(std::move(top["Debug"]), 1), outcomes.Collect());
    }
    std::map<std::string, std::unique_ptr<HeldEntry>> top, inside, sub;
};

TEST(DeletionWorkersTest, AFolderIsRemovedOnceItsContentsAreDoneWhateverCameBefore)
{
    MemoryFileSystem files;
    DebugFolder debug(files);
    Gate gate(files, "/t/first.obj");
    Outcomes outcomes;
    DeletionWorkers workers(4, 64);
    debug.SubmitAll(workers, outcomes);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (files.Exists("/t/Debug") && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    const std::vector<std::string> begun = gate.Begun();
    workers.Poll(outcomes.Collect());
    EXPECT_TRUE(outcomes.all.empty()) << "handed back before the first had finished";
    gate.Open();
    workers.Drain(outcomes.Collect());
    ASSERT_EQ(begun.size(), 8U) << "held up by a deletion outside it";
    EXPECT_EQ(begun.back(), "/t/Debug");
    const auto sub = std::find(begun.begin(), begun.end(), "/t/Debug/sub");
    EXPECT_GT(sub - std::find(begun.begin(), begun.end(), "/t/Debug/sub/g.obj"), 0);
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(8, Result::Done));
}

TEST(DeletionWorkersTest, AFolderWaitsForItsContentsAndTheRemovalsInsideIt)
{
    MemoryFileSystem files;
    DebugFolder debug(files);
    Gate gate(files, "/t/Debug/sub/g.obj");
    Outcomes outcomes;
    DeletionWorkers workers(4, 64);
    debug.SubmitAll(workers, outcomes);
    gate.WaitForBegun(6);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong start
    EXPECT_EQ(gate.Begun().size(), 6U) << "a removal began while a deletion inside it ran";
    gate.Open();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(8, Result::Done));
    const std::vector<std::string> begun = gate.Begun();
    EXPECT_EQ(std::vector<std::string>(begun.end() - 2, begun.end()),
              (std::vector<std::string>{"/t/Debug/sub", "/t/Debug"}));
}

TEST(DeletionWorkersTest, FailuresComeBackWithTheSystemsReasonInTheirPlace)
{
    // Real folders: a file that went meanwhile, a folder not empty, a file
    // that is a folder; the others go.
    TempTree tree;
    for (const char* file : {"a.obj", "gone.obj", "c.obj"}) tree.file(file);
    tree.file("full/keep.txt");
    tree.folder("empty");
    PosixFileSystem files;
    // Entries are held while gone.obj still exists, so its job is an ordinary one and the failure
    // comes from the deletion itself.
    auto held = HoldAll(files, tree.root());
    ::unlink(tree.path("gone.obj").c_str());
    Outcomes outcomes;
    // Five jobs pass through a bound of 2, so outcomes are already handed back during the submits,
    // and the order must hold across those and the drain.
    DeletionWorkers workers(3, 2);
    for (const char* name : {"a.obj", "gone.obj", "c.obj"})
        workers.Submit(Delete(std::move(held[name])), outcomes.Collect());
    workers.Submit(Remove(std::move(held["full"])), outcomes.Collect());
    workers.Submit(Delete(std::move(held["empty"])), outcomes.Collect());
    workers.Drain(outcomes.Collect());
    // The success in third place shows that a failed deletion does not hold back the jobs after
    // it.
    EXPECT_EQ(outcomes.Results(),
              (std::vector<Result>{Result::Done, Result::Failed, Result::Done, Result::Failed, Result::Failed}));
    ASSERT_EQ(outcomes.all.size(), 5u);
    EXPECT_EQ(outcomes.all[1].reason.str(), "No such file or directory");
    EXPECT_EQ(outcomes.all[3].reason.str(), "Directory not empty");
    // Linux answers an unlink of a folder with this error; other systems may give a different one.
    EXPECT_EQ(outcomes.all[4].reason.str(), "Is a directory");
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"empty/", "full/", "full/keep.txt"}));
}

TEST(DeletionWorkersTest, NoMoreThanTheBoundIsInFlight)
{
    MemoryFileSystem files;
    const int kFiles = 20;
    const std::size_t kBound = 5;
    for (int i = 0; i < kFiles; ++i) files.MakeFile("/t/" + Name(i));
    Gate gate(files, "/t/" + Name(0));
    auto held = HoldAll(files, "/t");
    Outcomes outcomes;
    DeletionWorkers workers(4, kBound);
    std::atomic<int> submitted{0};
    // Submit blocks once the window is full, so it needs a thread of its own while this one keeps
    // the means to open the gate.
    std::thread walker([&] {
        for (int i = 0; i < kFiles; ++i) {
            workers.Submit(Delete(std::move(held[Name(i)])), outcomes.Collect());
            // Counted only after Submit returns, so a submit still waiting for room does not show.
            ++submitted;
        }
    });
    // The first is held up: the rest of the window finishes, then the
    // walker waits for room, which only the first can make.
    gate.WaitForBegun(kBound);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Files 1 to 4 may be finished, but they cannot be handed back before file 0 and still take up
    // room. The sixth submit therefore waits, and the count stays at 5.
    EXPECT_EQ(submitted.load(), static_cast<int>(kBound));
    EXPECT_EQ(gate.Begun().size(), kBound);
    gate.Open();
    // Joined before the drain, so that one thread at a time uses the workers and the outcomes.
    walker.join();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(kFiles, Result::Done));
}

TEST(DeletionWorkersTest, AStopStartsNothingMoreAndLetsTheRunningOnesFinish)
{
    MemoryFileSystem files;
    const int kFiles = 10;
    for (int i = 0; i < kFiles; ++i) files.MakeFile("/t/" + Name(i));
    files.MakeFolder("/t/Debug");
    Gate gate(files, "/t/" + Name(0));
    auto held = HoldAll(files, "/t");
    Outcomes outcomes;
    // With a single worker held on the first file, nothing else can have begun when the stop
    // comes.
    DeletionWorkers workers(1, 64);
    for (int i = 0; i < kFiles - 1; ++i) workers.Submit(Delete(std::move(held[Name(i)])), outcomes.Collect());
    workers.Submit(Remove(std::move(held["Debug"])), outcomes.Collect());
    gate.WaitForBegun(1);
    // Must return while the first deletion is still running, since the gate opens only afterwards.
    workers.Stop();
    workers.Submit(Delete(std::move(held[Name(kFiles - 1)])), outcomes.Collect());  // after the stop
    gate.Open();
    workers.Drain(outcomes.Collect());
    // Nine files, then Debug, then the file submitted after the stop make 11 outcomes. Jobs never
    // started are still handed back, each in its place.
    std::vector<Result> expected(kFiles + 1, Result::NotStarted);
    expected[0] = Result::Done;
    EXPECT_EQ(outcomes.Results(), expected);
    EXPECT_EQ(gate.Begun(), std::vector<std::string>{"/t/" + Name(0)});
    EXPECT_EQ(files.Listing("/t").size(), static_cast<std::size_t>(kFiles));  // all but the first, and Debug
}

TEST(DeletionWorkersTest, ManySmallFoldersAndAFewHugeOnesGoOnRealFolders)
{
    // As a walk submits them: each folder's files, then the folder. Queued
    // work holds few folders open although every listing closed at once.
    TempTree tree;
    std::vector<int> sizes(300, 3);
    sizes.insert(sizes.begin() + 100, 3000);
    // This gives 302 folders: d100 with 3000 files, d200 with 2000 and the others with 3 each.
    sizes.insert(sizes.begin() + 200, 2000);
    for (std::size_t d = 0; d < sizes.size(); ++d)
        for (int f = 0; f < sizes[d]; ++f) tree.file("d" + std::to_string(d) + "/" + Name(f), "");
    auto openDescriptors = [] {
        int count = 0;
        // The dot entries are counted too, but they are in both counts and cancel out in the
        // difference.
        DIR* dir = ::opendir("/proc/self/fd");
        while (dir && ::readdir(dir)) ++count;
        if (dir) ::closedir(dir);
        return count;
    };
    const int before = openDescriptors();
    const std::size_t kBound = 32;
    int most = 0, submitted = 0;
    PosixFileSystem files;
    Outcomes outcomes;
    {
        DeletionWorkers workers(8, kBound);
        auto top = files.OpenFolder(tree.root().c_str());
        while (top->FindNextEntry()) {
            if (top->Kind() != EntryKind::Folder) continue;
            {
                // The inner block closes this listing before descriptors are counted, so what
                // remains open below the top is due to queued jobs.
                auto sub = top->OpenSubfolder();
                while (sub->FindNextEntry())
                    if (sub->Kind() == EntryKind::File) {
                        workers.Submit(Delete(sub->HoldEntry()), outcomes.Collect());
                        ++submitted;
                    }
            }
            // Measured right after a folder's files are submitted, when many of their jobs may
            // still be queued.
            most = std::max(most, openDescriptors() - before);
            // Can be submitted at once, without a drain: a removal waits for the deletions before
            // it.
            workers.Submit(Remove(top->HoldEntry()), outcomes.Collect());
            ++submitted;
            workers.Poll(outcomes.Collect());
        }
        workers.Drain(outcomes.Collect());
    }
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(static_cast<std::size_t>(submitted), Result::Done));
    EXPECT_TRUE(tree.listing().empty());
    // The top listing, the one below it, one per job in flight at most, and opendir's own.
    EXPECT_LE(most, static_cast<int>(kBound) + 3);
}

namespace {

DeletionJob InLane(std::unique_ptr<HeldEntry> entry)
{
    const void* lane = entry->Folder();
    return {std::move(entry), DeletionJob::Action::RemoveFile, lane};
}

}  // namespace

TEST(DeletionWorkersTest, ALanesDeletionsGoOneAtATimeInOrderWhileOtherLanesGoOn)
{
    MemoryFileSystem files;
    const int kFiles = 6;
    for (int i = 0; i < kFiles; ++i) {
        files.MakeFile("/a/" + Name(i));
        files.MakeFile("/b/" + Name(i));
    }
    Gate gate(files, "/a/" + Name(0));
    auto a = HoldAll(files, "/a");
    auto b = HoldAll(files, "/b");
    EXPECT_EQ(a[Name(0)]->Folder(), a[Name(1)]->Folder()) << "one folder, one lane";
    EXPECT_NE(a[Name(0)]->Folder(), b[Name(0)]->Folder());
    Outcomes outcomes;
    // One worker is held in lane /a, which leaves three for /b although all of /a was submitted
    // first.
    DeletionWorkers workers(4, 64);
    for (int i = 0; i < kFiles; ++i) workers.Submit(InLane(std::move(a[Name(i)])), outcomes.Collect());
    for (int i = 0; i < kFiles; ++i) workers.Submit(InLane(std::move(b[Name(i)])), outcomes.Collect());
    // The first of /a is held up: the rest of /a waits behind it, /b goes.
    gate.WaitForBegun(1 + kFiles);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong start
    std::vector<std::string> begun = gate.Begun();
    // Seven have begun: the held file of /a and all six of /b.
    EXPECT_EQ(begun.size(), static_cast<std::size_t>(1 + kFiles));
    for (const std::string& path : begun) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        if (path.rfind("/a/", 0) == 0) {
            EXPECT_EQ(path, "/a/" + Name(0)) << "began beside the first of its lane";
        }
    }
    gate.Open();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(2 * kFiles, Result::Done));
    begun = gate.Begun();
    std::vector<std::string> inA;
    for (const std::string& path : begun)
        if (path.rfind("/a/", 0) == 0) inA.push_back(path);
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) expected.push_back("/a/" + Name(i));
    EXPECT_EQ(inA, expected) << "a lane keeps its order";
}

namespace {

// Debug/ holds `count` files, submitted in its lane at once, and then the
// removal of Debug/, which waits for them all.
std::vector<DeletionJob> HugeFolder(MemoryFileSystem& files, int count)
{
    for (int i = 0; i < count; ++i) files.MakeFile("/t/Debug/" + Name(i));
    auto inside = HoldAll(files, "/t/Debug");
    std::vector<DeletionJob> jobs;
    for (int i = 0; i < count; ++i) jobs.push_back(InLane(std::move(inside[Name(i)])));
    jobs.push_back(Remove(std::move(HoldAll(files, "/t")["Debug"])));
    return jobs;
}

bool Began(const std::vector<std::string>& begun, const std::string& path)
{
    return std::find(begun.begin(), begun.end(), path) != begun.end();
}

}  // namespace

TEST(DeletionWorkersTest, AHugeLaneIsSpreadOverSeveralWorkersAndItsFolderWaitsForThemAll)
{
    MemoryFileSystem files;
    const int kFiles = 300;
    std::vector<DeletionJob> jobs = HugeFolder(files, kFiles);
    Gate gate(files, "/t/Debug/" + Name(0));
    Outcomes outcomes;
    DeletionWorkers workers(4, 1024);
    workers.SubmitAll(jobs, outcomes.Collect());
    // The worker at the first deletion is held up: another goes on with
    // the next ones, into the batch after, and the folder waits for them all.
    const std::size_t kGone = 40;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (files.Listing("/t/Debug").size() > kFiles - kGone && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_LE(files.Listing("/t/Debug").size(), kFiles - kGone) << "the rest of the lane waited behind one worker";
    EXPECT_TRUE(files.Exists("/t/Debug/" + Name(0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong start
    EXPECT_FALSE(Began(gate.Begun(), "/t/Debug")) << "removed while its contents were being deleted";
    gate.Open();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(kFiles + 1, Result::Done));
    EXPECT_EQ(gate.Begun().back(), "/t/Debug");
    EXPECT_FALSE(files.Exists("/t/Debug"));
}

// Several workers are each held up in a batch of one huge lane when the
// stop comes: the deletions they began finish, nothing else starts, the
// folder's removal is not attempted, and the lane ends once they are all
// done, which lets a job of another lane in past their bound of one.
TEST(DeletionWorkersTest, AStopWhileSeveralWorkersShareALaneStartsNothingMoreAndEndsTheLane)
{
    MemoryFileSystem files;
    const int kFiles = 300;
    const int kWorkers = 4;
    std::vector<DeletionJob> jobs = HugeFolder(files, kFiles);
    files.MakeFile("/t/other/x.obj");
    auto other = HoldAll(files, "/t/other");
    Gate gate(files);
    Outcomes outcomes;
    DeletionWorkers workers(kWorkers, 1024, 1);
    workers.SubmitAll(jobs, outcomes.Collect());
    EXPECT_GE(gate.WaitForBegun(2).size(), 2U) << "the lane waited behind one worker";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // every worker that may come to it has begun
    workers.Stop();
    const std::vector<std::string> begun = gate.Begun();
    gate.Open();
    workers.Submit(InLane(std::move(other["x.obj"])), outcomes.Collect());
    workers.Drain(outcomes.Collect());
    ASSERT_EQ(outcomes.all.size(), static_cast<std::size_t>(kFiles + 2));
    EXPECT_EQ(gate.Begun(), begun) << "began after the stop";
    for (int i = 0; i < kFiles; ++i) {
        const bool started = Began(begun, "/t/Debug/" + Name(i));
        EXPECT_EQ(outcomes.all[static_cast<std::size_t>(i)].result, started ? Result::Done : Result::NotStarted) << i;
    }
    EXPECT_EQ(outcomes.all[kFiles].result, Result::NotStarted) << "the folder's removal";
    EXPECT_EQ(outcomes.all[kFiles + 1].result, Result::NotStarted) << "the other lane's job, after the stop";
    EXPECT_EQ(files.Listing("/t/Debug").size(), kFiles - begun.size());
}

TEST(DeletionWorkersTest, NoMoreLanesThanTheirBoundAreOpenAtOnce)
{
    MemoryFileSystem files;
    const int kFolders = 6;
    for (int f = 0; f < kFolders; ++f) files.MakeFile("/t/d" + std::to_string(f) + "/x.obj");
    Gate gate(files);  // every deletion is held up until the test lets them all go
    std::vector<std::unique_ptr<HeldEntry>> held;
    for (int f = 0; f < kFolders; ++f) held.push_back(std::move(HoldAll(files, "/t/d" + std::to_string(f))["x.obj"]));
    Outcomes outcomes;
    const int kLanes = 3;
    DeletionWorkers workers(kFolders, 64, kLanes);
    std::atomic<int> submitted{0};
    std::thread walker([&] {
        for (auto& entry : held) {
            workers.Submit(InLane(std::move(entry)), outcomes.Collect());
            ++submitted;
        }
    });
    gate.WaitForBegun(kLanes);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong start
    EXPECT_EQ(submitted.load(), kLanes) << "the walker waits for a lane to end";
    EXPECT_EQ(gate.Begun().size(), static_cast<std::size_t>(kLanes));
    gate.Open();
    walker.join();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(kFolders, Result::Done));
}

// A batch goes into an empty window whatever the lanes it opens; the next
// waits until its lanes fit the bound, and every outcome comes back in order.
TEST(DeletionWorkersTest, ABatchWaitsUntilTheLanesItOpensFitTheirBound)
{
    MemoryFileSystem files;
    const int kFolders = 6;
    for (int f = 0; f < kFolders; ++f) files.MakeFile("/t/d" + std::to_string(f) + "/x.obj");
    Gate gate(files);
    std::vector<DeletionJob> first, second;
    for (int f = 0; f < kFolders; ++f)
        (f < kFolders / 2 ? first : second)
            .push_back(InLane(std::move(HoldAll(files, "/t/d" + std::to_string(f))["x.obj"])));
    Outcomes outcomes;
    DeletionWorkers workers(kFolders, 64, 2);
    std::atomic<int> submitted{0};
    std::thread walker([&] {
        for (std::vector<DeletionJob>* batch : {&first, &second}) {
            workers.SubmitAll(*batch, outcomes.Collect());
            EXPECT_TRUE(batch->empty());
            ++submitted;
        }
    });
    gate.WaitForBegun(kFolders / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a wrong start
    EXPECT_EQ(submitted.load(), 1) << "the second batch waits for lanes to end";
    EXPECT_EQ(gate.Begun().size(), static_cast<std::size_t>(kFolders / 2));
    gate.Open();
    walker.join();
    workers.Drain(outcomes.Collect());
    EXPECT_EQ(outcomes.Results(), std::vector<Result>(kFolders, Result::Done));
}

TEST(DeletionWorkersTest, AStopLeavesALanesQueuedDeletionsUnstarted)
{
    MemoryFileSystem files;
    const int kFiles = 30;
    for (int i = 0; i < kFiles; ++i) files.MakeFile("/t/" + Name(i));
    Gate gate(files, "/t/" + Name(0));
    auto held = HoldAll(files, "/t");
    Outcomes outcomes;
    // All 30 jobs share one lane, so the two other workers cannot take any of them while the first
    // is held.
    DeletionWorkers workers(3, 64);
    for (int i = 0; i < kFiles; ++i) workers.Submit(InLane(std::move(held[Name(i)])), outcomes.Collect());
    // The stop must come after the first deletion has begun, or that one could be left unstarted
    // too.
    gate.WaitForBegun(1);
    workers.Stop();
    gate.Open();
    workers.Drain(outcomes.Collect());
    std::vector<Result> expected(kFiles, Result::NotStarted);
    expected[0] = Result::Done;
    EXPECT_EQ(outcomes.Results(), expected) << "those the worker took along with the first did not start either";
    EXPECT_EQ(gate.Begun(), std::vector<std::string>{"/t/" + Name(0)});
    EXPECT_EQ(files.Listing("/t").size(), static_cast<std::size_t>(kFiles - 1));
}

// A measured deletion's outcome tells the file's length, read before it
// went; so does one a stop kept from starting, in a lane or not.
TEST(DeletionWorkersTest, AMeasuredDeletionTellsTheLengthStartedOrNot)
{
    TempTree tree;
    const int kFiles = 6;
    for (int i = 0; i < kFiles; ++i) tree.file("t/" + Name(i), std::string(static_cast<std::size_t>(100 + i), 'x'));
    PosixFileSystem files;
    for (bool stopFirst : {false, true}) {
        if (stopFirst)
            for (int i = 0; i < kFiles; ++i)
                tree.file("t/" + Name(i), std::string(static_cast<std::size_t>(100 + i), 'x'));
        auto held = HoldAll(files, tree.path("t"));
        Outcomes outcomes;
        DeletionWorkers workers(2, 64);
        if (stopFirst) workers.Stop();
        std::vector<DeletionJob> jobs;
        for (int i = 0; i < kFiles; ++i) {
            std::unique_ptr<HeldEntry>& entry = held[Name(i)];
            const void* lane = i % 2 == 0 ? entry->Folder() : nullptr;
            jobs.push_back({std::move(entry), DeletionJob::Action::RemoveFile, lane, 0, true});
        }
        workers.SubmitAll(jobs, outcomes.Collect());
        workers.Drain(outcomes.Collect());
        ASSERT_EQ(outcomes.all.size(), static_cast<std::size_t>(kFiles));
        for (int i = 0; i < kFiles; ++i) {
            EXPECT_EQ(outcomes.all[static_cast<std::size_t>(i)].result, stopFirst ? Result::NotStarted : Result::Done);
            EXPECT_EQ(outcomes.all[static_cast<std::size_t>(i)].measured.bytes, static_cast<std::uint64_t>(100 + i))
                << i;
        }
        EXPECT_EQ(tree.exists("t/" + Name(0)), stopFirst);
    }
}
