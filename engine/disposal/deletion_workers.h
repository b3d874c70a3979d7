// Deletions carried out by worker threads while one thread walks and
// writes the log: the walking thread submits each deletion after its line
// is written, and gets each outcome back on its own thread in the order it
// submitted them, so what it reports keeps the walk's order.
//
// The jobs in flight are bounded: each holds its folder open (HeldEntry),
// so the bound is also the most folders that queued work keeps open once
// the walk has left them. A folder's removal is attempted only once the
// jobs submitted for its contents, which the walk submitted just before
// it, have finished: everything inside it is then done, and a huge folder
// still being emptied elsewhere in the tree does not hold it up.
//
// Deletions may be put in lanes, one per folder: the system deletes in one
// folder one entry at a time (it locks the folder), so threads that share
// a folder mostly contend for that lock. A lane's deletions go a batch at
// a time on one worker, in order, while other workers take other lanes;
// only a lane with many more queued than its worker holds (a huge folder)
// takes a second worker, which starts the batch's deletions beside it,
// each the next one not yet started: what the system does outside the
// folder's lock (freeing the file itself) then goes on at once, while a
// third would mostly wait for the lock. Either way a lane's deletions
// start in their order, so those a stop leaves come after those made. The
// lanes open at once are bounded too, which bounds the folders held open
// when the jobs in flight are many.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fs/platform_services.h"
#include "ring_queue.h"

struct DeletionJob {
    enum class Action { RemoveFile, RemoveFolder };
    std::unique_ptr<HeldEntry> entry;
    Action action = Action::RemoveFile;
    // Null, or the lane of the job (its folder, HeldEntry::Folder): a
    // deletion in a lane waits for the lane's deletions before it; a
    // removal only counts in its lane.
    const void* lane = nullptr;
    // A removal: the first job it waits for. It waits for every job from
    // there up to itself (those submitted for the folder's contents), not
    // for those before: 0 makes it wait for every job before it.
    std::uint64_t after = 0;
    // A deletion: its entry's length is read just before, for the outcome.
    bool measure = false;
};

struct DeletionOutcome {
    enum class Result {
        Done,
        Failed,      // `reason` says why
        NotStarted,  // the workers were stopped before one took it: nothing was attempted
    };
    std::uint64_t sequence = 0;  // as Submit returned it
    Result result = Result::NotStarted;
    CString reason;
    EntryInfo measured;  // a measured job's entry's length and date, when they could be read
};

class DeletionWorkers {
public:
    using Completion = std::function<void(const DeletionOutcome&)>;

    // `workers` threads (at least one); at most `bound` jobs (at least one)
    // submitted and not yet handed back, and at most `lanes` lanes (at
    // least one) with jobs not yet finished.
    DeletionWorkers(int workers, std::size_t bound, std::size_t lanes = std::numeric_limits<std::size_t>::max());
    // Stops, waits for the running jobs, and hands back nothing more.
    ~DeletionWorkers();
    DeletionWorkers(const DeletionWorkers&) = delete;
    DeletionWorkers& operator=(const DeletionWorkers&) = delete;

    // Queues `job` and gives its sequence number, counted from 0. While
    // `bound` jobs are in flight, or the job would open a lane past the
    // bound, it first waits, handing each finished one to `done` in order.
    // After Stop the job is not started.
    std::uint64_t Submit(DeletionJob job, const Completion& done);
    // Queues `jobs` as Submit would one after the other, but under one
    // lock and with one wake-up; then hands to `done` the finished jobs
    // that are next. Empties `jobs`.
    void SubmitAll(std::vector<DeletionJob>& jobs, const Completion& done);
    // Hands to `done`, in order, the finished jobs that are next; does not wait.
    void Poll(const Completion& done);
    // Waits until every job submitted so far has been handed to `done`.
    void Drain(const Completion& done);
    // From now on nothing more is started: queued jobs are handed back as
    // NotStarted, the running ones finish. For any thread, a signal's
    // watcher included; it does not wait.
    void Stop();

private:
    enum class State { Queued, Running, Finished };
    static constexpr std::uint64_t kNoJob = std::numeric_limits<std::uint64_t>::max();
    struct Slot {
        DeletionJob job;
        State state = State::Queued;
        DeletionOutcome outcome;
        std::uint64_t nextInLane = kNoJob;  // queued in a lane: the lane's next deletion after it
        std::uint64_t enclosing = kNoJob;   // the removal that waits for it, if one does
        std::size_t waitingFor = 0;         // a removal: the jobs it waits for, not finished yet
    };
    struct LaneBatch;
    struct Lane {
        // Its deletions not yet taken, in order, listed through their slots.
        std::uint64_t firstQueued = kNoJob;
        std::uint64_t lastQueued = kNoJob;
        std::size_t queued = 0;      // its deletions not yet taken
        std::size_t unfinished = 0;  // its jobs submitted and not yet finished
        int working = 0;             // the workers at its deletions
        bool listed = false;         // in m_runnable
        // The batch its workers start deletions from, and the one before,
        // whose last deletions are still going once all have started.
        LaneBatch* open = nullptr;
        LaneBatch* closing = nullptr;
        bool HasQueued() const { return firstQueued != kNoJob; }
    };
    // What a worker takes at once from a lane: few enough that the walk
    // soon hears of the first, enough that the lock is seldom taken.
    static const std::size_t kLaneBatch = 32;
    // A lane with more than this many queued beyond what its workers hold
    // is worth another worker: below it, the worker at it soon takes them.
    static const std::size_t kSpreadAbove = 2 * kLaneBatch;
    // The most workers at one lane: a third one spends more time waiting
    // for the folder's lock than it saves.
    static const int kMostAtLane = 2;

    // Under the lock; a slot may move as the window grows, what it holds does not.
    Slot& At(std::uint64_t sequence) { return m_window[static_cast<std::size_t>(sequence - m_front)]; }
    bool Full(const DeletionJob* jobs, std::size_t count) const;
    // Under the lock: hands back what finishes until `ready` holds.
    template <class Ready>
    void HandBackUntil(std::unique_lock<std::mutex>& lock, Ready ready, const Completion& done);
    bool Enqueue(DeletionJob job);
    bool Queue(std::uint64_t sequence, const DeletionJob& job);
    std::uint64_t TakeQueued(Lane& lane);
    bool ListIfWorthAnother(const void* key, Lane& lane);
    void Work();
    void RunReady(std::unique_lock<std::mutex>& lock);
    // A deletion a worker took from a lane. The entry stays in its slot,
    // which keeps it until it is handed back: the walk's thread destroys it.
    struct Taken {
        std::uint64_t sequence = 0;
        HeldEntry* entry = nullptr;
        bool measure = false;
        DeletionOutcome::Result result = DeletionOutcome::Result::NotStarted;
        CString reason;
        EntryInfo measured;
    };
    // A few of a lane's deletions taken at once; the workers at the lane
    // start them in order, each claiming the next.
    struct LaneBatch {
        static constexpr std::size_t kHalted = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);
        std::vector<Taken> taken;
        // The next to start, with kHalted once a stop came: a claim and a
        // stop are ordered, so every deletion claimed before it started.
        std::atomic<std::size_t> claim{0};
        // Under the lock: the workers at it. Each finishes what it claimed
        // before it goes, and the batch is handed back only once none is at
        // it: a worker never claims from a batch taken anew meanwhile.
        int workers = 0;
        // Outside the lock: the index of the next deletion to start, or the size.
        std::size_t Claim();
        // Under the lock: none can be claimed any more.
        bool Exhausted() const;
        bool Complete() const { return workers == 0 && Exhausted(); }
    };
    void RunLane(std::unique_lock<std::mutex>& lock);
    // Under the lock: the batch the worker is to start deletions from, or
    // null when it is to leave the lane.
    LaneBatch* BatchToWork(Lane& lane);
    LaneBatch* TakeBatch(Lane& lane);
    // Outside the lock: starts what it claims of `batch`.
    static void WorkBatch(LaneBatch& batch);
    // Under the lock: the outcomes of a batch all of whose deletions are done.
    // Whether the worker has left the lane with it.
    bool FinishBatch(Lane& lane, LaneBatch* batch);
    void LeaveLane(std::unique_lock<std::mutex>& lock, const void* key, Lane& lane);
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at each call
    static bool Act(HeldEntry& entry, DeletionJob::Action action, bool measure, CString& reason, EntryInfo& measured);
    void AfterFinishing(std::unique_lock<std::mutex>& lock, bool released);
    void WaitForProgress(std::unique_lock<std::mutex>& lock);
    void Finish(std::uint64_t sequence, DeletionOutcome::Result result, const CString& reason,
                const EntryInfo& measured = EntryInfo());
    std::uint64_t Record(std::uint64_t sequence, DeletionOutcome::Result result, const CString& reason,
                         const EntryInfo& measured = EntryInfo());
    bool Hold(std::uint64_t sequence);
    // Whether a removal's wait ended since it was last asked.
    bool TakeReleased();
    // Takes the finished jobs at the front out of the window into
    // m_handing, under the lock; HandBack hands them to `done`, outside it.
    void TakeFinished();
    void HandBack(const Completion& done);

    const std::size_t m_bound;
    const std::size_t m_laneBound;
    std::mutex m_mutex;
    std::condition_variable m_workReady;  // a worker may go
    std::condition_variable m_progress;   // a job finished
    RingQueue<Slot> m_window;             // every job not yet handed back, in order
    std::uint64_t m_front = 0;            // the sequence number of m_window.front()
    std::uint64_t m_next = 0;             // the next one Submit gives
    std::uint64_t m_unfinished = 0;       // every job before it has finished
    // The memory of what workers take out as well as the submitter puts
    // in: taken from and given back to this pool under the lock, never to
    // the allocator of the submitting thread, on whose lock a worker's
    // release would keep the walk waiting.
    std::pmr::unsynchronized_pool_resource m_pool;
    // Each made with the pool in the constructor: braces would make a deque of pointers hold one.
    std::pmr::deque<std::uint64_t> m_ready;  // queued jobs of no lane a worker may take, and removals free to go
    std::pmr::unordered_map<const void*, Lane> m_lanes;  // every lane with a job not yet finished
    std::pmr::deque<const void*> m_runnable;             // lanes a worker may come to, in order
    int m_waiting = 0;                                   // threads waiting for m_progress
    int m_idle = 0;                                      // workers waiting for m_workReady
    bool m_progressMade = false;                         // a job at the front finished, or a lane ended
    bool m_released = false;                             // a removal's wait ended
    bool m_stopped = false;
    std::vector<std::unique_ptr<LaneBatch>> m_spareBatches;  // under the lock; each keeps its room
    bool m_closing = false;
    std::vector<std::thread> m_threads;
    // The outcomes being handed back, for the submitting thread alone: its
    // room is kept from one hand-back to the next, not asked for each time.
    std::vector<DeletionOutcome> m_handing;
};
