#include "deletion_workers.h"

#include <algorithm>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

namespace {

// While it lives, threads started take no signal sent to the process, but
// those of their own faults: a signal sent goes to a thread that lets it
// in, which the starting thread does. So a handler runs where it would
// without workers, and of two signals sent at once the first is caught
// first, as the system delivers them to one thread.
class SignalsHeldBack {
public:
    SignalsHeldBack()
    {
#ifndef _WIN32
        sigset_t all;
        sigfillset(&all);
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &m_saved);
#endif
    }
    ~SignalsHeldBack()
    {
#ifndef _WIN32
        pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
#endif
    }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
#ifndef _WIN32
    sigset_t m_saved;
#endif
};

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a thread count and two job counts, named at every call
DeletionWorkers::DeletionWorkers(int workers, std::size_t bound, std::size_t lanes)
    : m_bound(bound > 0 ? bound : 1),
      m_laneBound(lanes > 0 ? lanes : 1),
      m_ready(&m_pool),
      m_lanes(&m_pool),
      m_runnable(&m_pool)
{
    const int count = workers > 0 ? workers : 1;
    m_threads.reserve(static_cast<std::size_t>(count));
    // A thread starts with the signal mask of the thread that starts it.
    SignalsHeldBack heldBack;
    for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
}

DeletionWorkers::~DeletionWorkers()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

std::uint64_t DeletionWorkers::Submit(DeletionJob job, const Completion& done)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    HandBackUntil(
        lock, [&] { return !Full(&job, 1); }, done);
    const std::uint64_t sequence = m_next;
    const bool wake = Enqueue(std::move(job)) && m_idle > 0;
    lock.unlock();
    if (wake) m_workReady.notify_one();
    return sequence;
}

void DeletionWorkers::SubmitAll(std::vector<DeletionJob>& jobs, const Completion& done)
{
    if (jobs.empty()) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    HandBackUntil(
        lock, [&] { return !Full(jobs.data(), jobs.size()); }, done);
    bool wake = false;
    for (DeletionJob& job : jobs) wake = Enqueue(std::move(job)) || wake;
    wake = wake && m_idle > 0;
    TakeFinished();
    lock.unlock();
    jobs.clear();
    if (wake) m_workReady.notify_one();
    HandBack(done);
}

template <class Ready>
void DeletionWorkers::HandBackUntil(std::unique_lock<std::mutex>& lock, Ready ready, const Completion& done)
{
    while (!ready()) {
        TakeFinished();
        if (m_handing.empty()) {
            WaitForProgress(lock);
            continue;
        }
        lock.unlock();
        HandBack(done);
        lock.lock();
    }
}

// Under the lock: puts `job` in the window and where it waits for a
// worker. Whether a waiting worker has something new to take.
bool DeletionWorkers::Enqueue(DeletionJob job)
{
    const std::uint64_t sequence = m_next++;
    // A slot handed back before: every member is set anew.
    Slot& slot = m_window.PushBack();
    slot.job = std::move(job);
    slot.state = State::Queued;
    slot.nextInLane = kNoJob;
    slot.enclosing = kNoJob;
    slot.waitingFor = 0;
    const DeletionJob& queued = slot.job;
    if (queued.lane != nullptr) ++m_lanes[queued.lane].unfinished;
    if (m_stopped) {
        Finish(sequence, DeletionOutcome::Result::NotStarted, CString());
        return false;
    }
    return Queue(sequence, queued);
}

// Under the lock: whether the `count` jobs from `jobs` must wait for room,
// for themselves or for the lanes they open (each run of one lane taken
// for a new one: a lane met again is counted again, which only waits
// longer). Into an empty window they go whatever their number.
bool DeletionWorkers::Full(const DeletionJob* jobs, std::size_t count) const
{
    if (m_window.Empty()) return false;
    if (m_window.Size() + count > m_bound) return true;
    std::size_t opened = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const void* lane = jobs[i].lane;
        if (lane == nullptr || (i > 0 && jobs[i - 1].lane == lane)) continue;
        if (m_lanes.find(lane) == m_lanes.end()) ++opened;
    }
    return opened > 0 && m_lanes.size() + opened > m_laneBound;
}

// Under the lock: where a job submitted waits for a worker. Whether a
// waiting worker has something new to take (a worker at the job's lane
// takes it itself, unless the lane is worth another).
bool DeletionWorkers::Queue(std::uint64_t sequence, const DeletionJob& job)
{
    if (job.action == DeletionJob::Action::RemoveFolder) return Hold(sequence);
    if (job.lane == nullptr) {
        m_ready.push_back(sequence);
        return true;
    }
    Lane& lane = m_lanes[job.lane];
    if (lane.HasQueued())
        At(lane.lastQueued).nextInLane = sequence;
    else
        lane.firstQueued = sequence;
    lane.lastQueued = sequence;
    ++lane.queued;
    return ListIfWorthAnother(job.lane, lane);
}

// Under the lock: the first of the lane's queued deletions, taken off its list.
std::uint64_t DeletionWorkers::TakeQueued(Lane& lane)
{
    const std::uint64_t sequence = lane.firstQueued;
    lane.firstQueued = At(sequence).nextInLane;
    if (lane.firstQueued == kNoJob) lane.lastQueued = kNoJob;
    --lane.queued;
    return sequence;
}

// Under the lock: lists the lane for a worker to come to, when it has
// deletions queued and no worker, or more queued than its workers will
// soon take and room for another. Whether it was listed now.
bool DeletionWorkers::ListIfWorthAnother(const void* key, Lane& lane)
{
    if (lane.listed || !lane.HasQueued()) return false;
    if (lane.working > 0 && (lane.queued <= kSpreadAbove || lane.working >= kMostAtLane)) return false;
    lane.listed = true;
    m_runnable.push_back(key);
    return true;
}

void DeletionWorkers::Poll(const Completion& done)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TakeFinished();
    }
    HandBack(done);
}

void DeletionWorkers::Drain(const Completion& done)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    HandBackUntil(
        lock, [this] { return m_window.Empty(); }, done);
}

void DeletionWorkers::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) return;
        m_stopped = true;
        for (auto& entry : m_lanes)
            if (entry.second.open != nullptr) entry.second.open->claim.fetch_or(LaneBatch::kHalted);
        // The removals still waiting finish unstarted as what they wait for finishes.
        for (std::uint64_t sequence : m_ready) Finish(sequence, DeletionOutcome::Result::NotStarted, CString());
        m_ready.clear();
        for (const void* key : m_runnable) {
            // Finish may end the lane: its list is taken out first.
            Lane& lane = m_lanes[key];
            std::uint64_t sequence = lane.firstQueued;
            lane.firstQueued = lane.lastQueued = kNoJob;
            lane.queued = 0;
            lane.listed = false;
            while (sequence != kNoJob) {
                const std::uint64_t next = At(sequence).nextInLane;
                Finish(sequence, DeletionOutcome::Result::NotStarted, CString());
                sequence = next;
            }
        }
        m_runnable.clear();
    }
    m_progress.notify_all();
}

void DeletionWorkers::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_workReady.wait(lock, [this] { return m_closing || !m_ready.empty() || !m_runnable.empty(); });
        --m_idle;
        // Work for more than this worker: it wakes the next one, so that
        // the walk wakes one worker per batch at most.
        if (m_idle > 0 && m_ready.size() + m_runnable.size() > 1) m_workReady.notify_one();
        if (!m_ready.empty())
            RunReady(lock);
        else if (!m_runnable.empty())
            RunLane(lock);
        else
            return;
    }
}

// Under the lock: the next job of no lane, or a removal whose turn has come.
void DeletionWorkers::RunReady(std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t sequence = m_ready.front();
    m_ready.pop_front();
    Slot& slot = At(sequence);
    slot.state = State::Running;
    // The slot stays where it is: the window only loses its finished front.
    HeldEntry& entry = *slot.job.entry;
    const DeletionJob::Action action = slot.job.action;
    const bool measure = slot.job.measure;
    lock.unlock();
    CString reason;
    EntryInfo measured;
    const bool done = Act(entry, action, measure, reason, measured);
    entry.LetGo();  // its folder may close now, before the outcome is handed back
    lock.lock();
    Finish(sequence, done ? DeletionOutcome::Result::Done : DeletionOutcome::Result::Failed, reason, measured);
    AfterFinishing(lock, TakeReleased());
}

// Under the lock: the deletions of the lane first in line, a few at a
// time, until it has none queued (another worker at the lane may start
// some meanwhile); a stop keeps the rest from starting.
void DeletionWorkers::RunLane(std::unique_lock<std::mutex>& lock)
{
    const void* key = m_runnable.front();
    m_runnable.pop_front();
    // Elements of an unordered_map stay where they are; a lane goes only
    // once no worker has it or will come to it and its last job has finished.
    Lane& lane = m_lanes[key];
    lane.listed = false;
    ++lane.working;
    for (;;) {
        LaneBatch* batch = BatchToWork(lane);
        if (batch == nullptr) {
            LeaveLane(lock, key, lane);
            return;
        }
        ++batch->workers;
        const bool another = ListIfWorthAnother(key, lane) && m_idle > 0;
        lock.unlock();
        if (another) m_workReady.notify_one();
        WorkBatch(*batch);
        lock.lock();
        --batch->workers;
        // The last worker to leave a batch all started hands it back.
        if (!batch->Complete()) continue;
        const bool left = FinishBatch(lane, batch);
        AfterFinishing(lock, TakeReleased());
        if (left) return;
    }
}

// Under the lock: the open batch while one of its deletions is still to
// start; else a new one of the lane's queued deletions, the old one kept
// as closing until its last deletions finish. Null when nothing is left
// to start, or the two batches a lane has are both taken.
DeletionWorkers::LaneBatch* DeletionWorkers::BatchToWork(Lane& lane)
{
    if (lane.open != nullptr && !lane.open->Exhausted()) return lane.open;
    if (!lane.HasQueued()) return nullptr;
    if (lane.open != nullptr) {
        if (lane.closing != nullptr) return nullptr;  // one of its deletions is slow: the worker goes elsewhere
        lane.closing = lane.open;
    }
    lane.open = TakeBatch(lane);
    return lane.open;
}

// Under the lock: the next few of the lane's queued deletions, in a batch
// kept from before when there is one.
DeletionWorkers::LaneBatch* DeletionWorkers::TakeBatch(Lane& lane)
{
    std::unique_ptr<LaneBatch> batch;
    if (m_spareBatches.empty()) {
        batch = std::make_unique<LaneBatch>();
        batch->taken.reserve(kLaneBatch);
    } else {
        batch = std::move(m_spareBatches.back());
        m_spareBatches.pop_back();
    }
    while (lane.HasQueued() && batch->taken.size() < kLaneBatch) {
        const std::uint64_t sequence = TakeQueued(lane);
        Slot& slot = At(sequence);
        slot.state = State::Running;
        batch->taken.push_back(Taken{sequence, slot.job.entry.get(), slot.job.measure,
                                     DeletionOutcome::Result::NotStarted, CString(), EntryInfo()});
    }
    batch->workers = 0;
    batch->claim.store(m_stopped ? LaneBatch::kHalted : 0);
    return batch.release();
}

std::size_t DeletionWorkers::LaneBatch::Claim()
{
    std::size_t next = claim.load();
    while ((next & kHalted) == 0 && next < taken.size())
        if (claim.compare_exchange_weak(next, next + 1)) return next;
    return taken.size();
}

bool DeletionWorkers::LaneBatch::Exhausted() const
{
    const std::size_t next = claim.load();
    return (next & kHalted) != 0 || next >= taken.size();
}

void DeletionWorkers::WorkBatch(LaneBatch& batch)
{
    for (std::size_t at = batch.Claim(); at < batch.taken.size(); at = batch.Claim()) {
        Taken& taken = batch.taken[at];
        const bool made = Act(*taken.entry, DeletionJob::Action::RemoveFile, taken.measure, taken.reason,
                              taken.measured);
        taken.result = made ? DeletionOutcome::Result::Done : DeletionOutcome::Result::Failed;
        // Outside the lock: the folder may close. One not started is let
        // go of as it is recorded, once measured.
        taken.entry->LetGo();
    }
}

// Under the lock: reports every outcome of `batch` and keeps it for the
// next. A worker that has nothing more in the lane leaves it first, so
// that the lane's last Finish may end it.
bool DeletionWorkers::FinishBatch(Lane& lane, LaneBatch* batch)
{
    (lane.open == batch ? lane.open : lane.closing) = nullptr;
    const bool leaving = !lane.HasQueued() && lane.open == nullptr && lane.closing == nullptr;
    if (leaving) --lane.working;  // from here on its last Finish may end it: no more use of `lane`
    for (const Taken& taken : batch->taken) Finish(taken.sequence, taken.result, taken.reason, taken.measured);
    batch->taken.clear();
    m_spareBatches.emplace_back(batch);
    return leaving;
}

// Under the lock: a worker that found nothing left in the lane goes; the
// last one ends a lane whose jobs have all finished, which may let the
// submitter open another.
void DeletionWorkers::LeaveLane(std::unique_lock<std::mutex>& lock, const void* key, Lane& lane)
{
    --lane.working;
    if (lane.working > 0 || lane.unfinished > 0 || lane.listed) return;
    m_lanes.erase(key);
    m_progressMade = true;
    AfterFinishing(lock, false);
}

// A measured entry's length and date are read on the worker, just before
// it goes, rather than on the walk's thread.
bool DeletionWorkers::Act(HeldEntry& entry, DeletionJob::Action action, bool measure, CString& reason,
                          EntryInfo& measured)
{
    if (measure) entry.ReadEntryInfo(measured);
    const bool done = action == DeletionJob::Action::RemoveFolder ? entry.RemoveEntryFolder() : entry.DeleteEntryFile();
    if (!done) reason = entry.LastError();
    return done;
}

// Under the lock, and it stays locked: tells the waiting submitter, and
// another worker when a removal or a lane is waiting for one.
void DeletionWorkers::AfterFinishing(std::unique_lock<std::mutex>& lock, bool released)
{
    const bool waiting = m_waiting > 0 && m_progressMade;
    m_progressMade = false;
    const bool wake = released && m_idle > 0;
    lock.unlock();
    if (waiting) m_progress.notify_all();
    if (wake) m_workReady.notify_one();
    lock.lock();
}

void DeletionWorkers::WaitForProgress(std::unique_lock<std::mutex>& lock)
{
    ++m_waiting;
    m_progress.wait(lock);
    --m_waiting;
}

// Under the lock: `sequence` has finished; so has, after a stop, a
// removal that waited for it last, and so on outwards.
void DeletionWorkers::Finish(std::uint64_t sequence, DeletionOutcome::Result result, const CString& reason,
                             const EntryInfo& measured)
{
    std::uint64_t waited = Record(sequence, result, reason, measured);
    while (waited != kNoJob) {
        if (!m_stopped) {
            m_ready.push_front(waited);
            m_released = true;
            return;
        }
        waited = Record(waited, DeletionOutcome::Result::NotStarted, CString());
    }
}

// Under the lock: marks `sequence` finished. The removal that waited for
// it, if it waits for nothing more now; otherwise kNoJob.
std::uint64_t DeletionWorkers::Record(std::uint64_t sequence, DeletionOutcome::Result result, const CString& reason,
                                      const EntryInfo& measured)
{
    Slot& slot = At(sequence);
    slot.state = State::Finished;
    slot.outcome = DeletionOutcome{sequence, result, reason, measured};
    // One a stop kept from starting still tells its length and date, as
    // it would have had they been read on the walk's thread.
    if (result == DeletionOutcome::Result::NotStarted && slot.job.measure && slot.job.entry)
        slot.job.entry->ReadEntryInfo(slot.outcome.measured);
    if (slot.job.entry) slot.job.entry->LetGo();  // not started, or let go of already
    if (slot.job.lane != nullptr) {
        auto lane = m_lanes.find(slot.job.lane);
        if (--lane->second.unfinished == 0 && lane->second.working == 0 && !lane->second.listed) {
            m_lanes.erase(lane);
            m_progressMade = true;
        }
    }
    while (m_unfinished < m_next && At(m_unfinished).state == State::Finished) {
        ++m_unfinished;
        m_progressMade = true;
    }
    if (slot.enclosing == kNoJob) return kNoJob;
    return --At(slot.enclosing).waitingFor == 0 ? slot.enclosing : kNoJob;
}

// Under the lock: removal `sequence` waits for each job from its `after`
// up to itself not finished yet: the removals among them stand for the
// jobs they wait for themselves, which it passes over. Whether it may go now.
bool DeletionWorkers::Hold(std::uint64_t sequence)
{
    std::size_t waiting = 0;
    const std::uint64_t first = std::max(At(sequence).job.after, m_front);  // those before the window have finished
    for (std::uint64_t at = sequence; at-- > first;) {
        Slot& slot = At(at);
        const bool removal = slot.job.action == DeletionJob::Action::RemoveFolder;
        if (slot.state != State::Finished && slot.enclosing == kNoJob) {
            slot.enclosing = sequence;
            ++waiting;
        }
        if (removal) at = std::max(slot.job.after, first);  // the loop steps to the job before
    }
    At(sequence).waitingFor = waiting;
    if (waiting > 0) return false;
    m_ready.push_front(sequence);
    return true;
}

bool DeletionWorkers::TakeReleased()
{
    const bool released = m_released;
    m_released = false;
    return released;
}

void DeletionWorkers::TakeFinished()
{
    // The entries go as their slots are handed back, on the thread they came from.
    while (!m_window.Empty() && m_window.Front().state == State::Finished) {
        Slot& slot = m_window.Front();
        m_handing.push_back(std::move(slot.outcome));
        slot.job.entry.reset();
        m_window.PopFront();
        ++m_front;
    }
}

void DeletionWorkers::HandBack(const Completion& done)
{
    for (const DeletionOutcome& outcome : m_handing) done(outcome);
    m_handing.clear();
}
