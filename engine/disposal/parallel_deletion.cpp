#include "parallel_deletion.h"

#include <algorithm>
#include <utility>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the one call
ParallelDeletion::ParallelDeletion(ActionSink& sink, int workers, std::size_t bound, std::size_t folders, bool measure)
    : Disposal(sink),
      m_workers(workers, bound, folders),
      m_take([this](const DeletionOutcome& outcome) { Take(outcome); }),
      m_batchBound(std::max<std::size_t>(1, std::min(kBatch, bound))),
      m_batchLimit(std::min(kFirstBatch, m_batchBound)),
      m_measure(measure)
{
    m_batch.reserve(m_batchBound);
}

void ParallelDeletion::DisposeOfFile(FolderListing& folder, ActionReport report)
{
    HandOut(folder, DeletionJob::Action::RemoveFile, report, false);
}

void ParallelDeletion::RemoveFolder(FolderListing& parent, ActionReport report, std::uint64_t contents)
{
    HandOut(parent, DeletionJob::Action::RemoveFolder, report, false, contents);
}

void ParallelDeletion::RemoveEmptiedFolder(FolderListing& parent, std::uint64_t contents)
{
    HandOut(parent, DeletionJob::Action::RemoveFolder, ActionReport(), true, contents);
}

// Every action handed out holds its folder open until it is done: once
// they are all done, a folder that could not be opened for lack of
// descriptors may open.
bool ParallelDeletion::Settle()
{
    HandOutBatch();
    if (m_pending.Empty()) return false;
    m_workers.Drain(m_take);
    return true;
}

void ParallelDeletion::Finish()
{
    HandOutBatch();
    m_workers.Drain(m_take);
}

// The report is copied into a place that held an earlier one, into the
// room its path had: a report moved in would bring its own, to be freed
// when its outcome is back, long after, once for every action.
void ParallelDeletion::HandOut(FolderListing& listing, DeletionJob::Action action, const ActionReport& report,
                               bool silent, std::uint64_t after)
{
    const bool measured = action == DeletionJob::Action::RemoveFile && !silent && MeasuresFiles(listing);
    Pending& pending = m_pending.PushBack();
    pending.report = report;
    pending.silent = silent;
    pending.measured = measured;
    std::unique_ptr<HeldEntry> entry = listing.HoldEntry();
    const void* lane = entry->Folder();
    m_batch.push_back(DeletionJob{std::move(entry), action, lane, after, measured});
    ++m_handedOut;
    if (m_batch.size() < m_batchLimit) return;
    HandOutBatch();
    m_batchLimit = std::min(2 * m_batchLimit, m_batchBound);
}

// The waits for room report what finishes meanwhile, and each report asks
// whether to stop; so does the end of the batch, for what finished before.
void ParallelDeletion::HandOutBatch()
{
    StopIfAsked();
    m_workers.SubmitAll(m_batch, m_take);
}

// The outcome of the oldest action handed out. Its place is reported from
// and queued no more: nothing a listener does hands out an action, which
// alone would hand the place out again.
void ParallelDeletion::Take(const DeletionOutcome& outcome)
{
    Pending& pending = m_pending.Front();
    m_pending.PopFront();
    if (pending.measured) {
        pending.report.bytes = outcome.measured.bytes;
        pending.report.modified = outcome.measured.modified;
    }
    // An action a stop kept from starting was not attempted, and is
    // reported so, in its turn: its line gets its answer.
    if (!pending.silent && outcome.result == DeletionOutcome::Result::NotStarted) {
        ReportNotAttempted(pending.report);
    } else if (!pending.silent) {
        pending.report.ok = outcome.result == DeletionOutcome::Result::Done;
        if (!pending.report.ok) pending.report.error = outcome.reason;
        Report(pending.report);
    }
    StopIfAsked();
}

// A stop keeps every action not yet begun from starting; those begun finish.
void ParallelDeletion::StopIfAsked()
{
    if (m_stopped || !StopRequested()) return;
    m_stopped = true;
    m_workers.Stop();
}
