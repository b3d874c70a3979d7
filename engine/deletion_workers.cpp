/*
 * Runs deletions on several threads and hands their outcomes back in the order the jobs were
 * submitted. Submit gives a job a sequence number and a slot in m_window; a file's job goes
 * straight to m_ready, while a folder removal waits in m_removals until the jobs before it have
 * finished. Workers take from m_ready, act without the lock and record the result through Finish.
 * Completions run on the thread that calls Submit, Poll or Drain, not on a worker.
 */
#include "deletion_workers.h"

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a thread count and a job count, named at every call
DeletionWorkers::DeletionWorkers(int workers, std::size_t bound) : m_bound(bound > 0 ? bound : 1)
{
    const int count = workers > 0 ? workers : 1;
    m_threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Work(); });
}

DeletionWorkers::~DeletionWorkers()
{
    // Stop comes first because a closing worker still works off m_ready before it returns. Jobs
    // already running are waited for by the joins, and outcomes not handed back by then are
    // dropped, so a caller that wants them calls Drain before.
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
    // Finished jobs count against the bound until they are handed back, so one slow job at the
    // front can fill the window.
    while (m_window.size() >= m_bound) {
        std::vector<DeletionOutcome> finished = TakeFinished();
        if (finished.empty()) {
            WaitForProgress(lock);
            continue;
        }
        // Completions run unlocked: workers can go on meanwhile, and a completion may call Stop,
        // which takes the same mutex.
        lock.unlock();
        HandBack(finished, done);
        lock.lock();
    }
    const std::uint64_t sequence = m_next++;
    // Read before the job is moved into its slot.
    const bool removal = job.action == DeletionJob::Action::RemoveFolder;
    m_window.push_back(Slot{std::move(job), State::Queued, DeletionOutcome{}});
    if (m_stopped) {
        Finish(sequence, DeletionOutcome::Result::NotStarted, CString());
        return sequence;
    }
    (removal ? m_removals : m_ready).push_back(sequence);
    // A removal with nothing unfinished before it has no later Finish to release it, so it is
    // released here.
    ReleaseRemovals();
    lock.unlock();
    m_workReady.notify_one();
    return sequence;
}

void DeletionWorkers::Poll(const Completion& done)
{
    std::vector<DeletionOutcome> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        finished = TakeFinished();
    }
    HandBack(finished, done);
}

void DeletionWorkers::Drain(const Completion& done)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_window.empty()) {
        std::vector<DeletionOutcome> finished = TakeFinished();
        if (finished.empty()) {
            WaitForProgress(lock);
            continue;
        }
        lock.unlock();
        HandBack(finished, done);
        lock.lock();
    }
}

void DeletionWorkers::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped) return;
        m_stopped = true;
        for (std::deque<std::uint64_t>* queued : {&m_ready, &m_removals}) {
            // Running jobs are in neither queue; they end with their own result.
            for (std::uint64_t sequence : *queued) Finish(sequence, DeletionOutcome::Result::NotStarted, CString());
            queued->clear();
        }
    }
    m_progress.notify_all();
}

void DeletionWorkers::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_workReady.wait(lock, [this] { return m_closing || !m_ready.empty(); });
        if (m_ready.empty()) return;
        const std::uint64_t sequence = m_ready.front();
        m_ready.pop_front();
        Slot& slot = At(sequence);
        slot.state = State::Running;
        // The slot stays where it is: the window only loses its finished front.
        std::unique_ptr<HeldEntry> entry = std::move(slot.job.entry);
        const bool removal = slot.job.action == DeletionJob::Action::RemoveFolder;
        lock.unlock();
        const bool done = removal ? entry->RemoveEntryFolder() : entry->DeleteEntryFile();
        const CString reason = done ? CString() : entry->LastError();
        entry.reset();  // its folder may close now, before the outcome is handed back
        lock.lock();
        Finish(sequence, done ? DeletionOutcome::Result::Done : DeletionOutcome::Result::Failed, reason);
        // Finish must come first, as it moves m_unfinished on, which decides whether a removal may
        // go.
        const bool released = ReleaseRemovals();
        // Read under the lock, where WaitForProgress also counts itself in, so a waiting submitter
        // is not missed.
        const bool waiting = m_waiting > 0;
        lock.unlock();
        if (waiting) m_progress.notify_all();
        if (released) m_workReady.notify_one();
        lock.lock();
    }
}

void DeletionWorkers::WaitForProgress(std::unique_lock<std::mutex>& lock)
{
    ++m_waiting;
    // Progress may concern a job behind an unfinished front, so callers look again and wait once
    // more if nothing can be taken.
    m_progress.wait(lock);
    --m_waiting;
}

// Under the lock.
void DeletionWorkers::Finish(std::uint64_t sequence, DeletionOutcome::Result result, const CString& reason)
{
    Slot& slot = At(sequence);
    slot.state = State::Finished;
    slot.outcome = DeletionOutcome{sequence, result, reason};
    // Work has already moved out the entry of a job that ran; this lets go of one never started.
    slot.job.entry.reset();
    while (m_unfinished < m_next && At(m_unfinished).state == State::Finished) ++m_unfinished;
}

// Under the lock: the removal next in line may go once everything before it
// has finished. Whether one was released.
bool DeletionWorkers::ReleaseRemovals()
{
    // With files 0 and 1, removal 2 and file 3, the removal goes once m_unfinished is 2, ahead of
    // file 3 if that is still queued. m_unfinished then stays at 2 until the removal ends, which
    // holds back later removals.
    if (m_removals.empty() || m_removals.front() != m_unfinished) return false;
    m_ready.push_front(m_removals.front());
    m_removals.pop_front();
    return true;
}

std::vector<DeletionOutcome> DeletionWorkers::TakeFinished()
{
    std::vector<DeletionOutcome> finished;
    // Only the finished front is taken: if job 4 is running and 5 is done, 5 waits for 4.
    while (!m_window.empty() && m_window.front().state == State::Finished) {
        finished.push_back(std::move(m_window.front().outcome));
        m_window.pop_front();
        ++m_front;
    }
    return finished;
}

void DeletionWorkers::HandBack(const std::vector<DeletionOutcome>& outcomes, const Completion& done)
{
    for (const DeletionOutcome& outcome : outcomes) done(outcome);
}
