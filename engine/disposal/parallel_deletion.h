// Deletion on several threads while the walk goes on: each file's
// deletion is handed to a worker once its line is logged, and the outcomes
// are reported in the order the walk logged them, so listeners hear the
// same reports in the same order as from a deletion on the walk's thread.
//
// Actions are handed out a batch at a time, so that the walk takes the
// workers' lock and wakes a worker once for many of them. A folder's
// removal is handed out too, and starts only once the actions handed out
// for its contents (from the walk's mark, Disposal::ActionsSoFar) have
// finished (DeletionWorkers): a build output folder is removed when
// everything inside it is done, whatever is still going elsewhere. The
// workers act on held entries (HeldEntry), relative to the folders the
// walk opened, never by a path.
#pragma once

#include "deletion_workers.h"
#include "disposal.h"
#include "ring_queue.h"

class ParallelDeletion : public Disposal {
public:
    // `workers` threads; at most `bound` actions handed out and not yet
    // reported, in at most `folders` folders. With `measure`, each file's
    // length is read on the worker just before its deletion, where the
    // folder's held entries can read it.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the one call
    ParallelDeletion(ActionSink& sink, int workers, std::size_t bound, std::size_t folders, bool measure = false);

    DisposalKind Kind() const override { return DisposalKind::Delete; }
    void DisposeOfFile(FolderListing& folder, ActionReport report) override;
    std::uint64_t ActionsSoFar() const override { return m_handedOut; }
    bool MeasuresFiles(const FolderListing& folder) const override { return m_measure && folder.HeldEntriesReadInfo(); }
    void RemoveFolder(FolderListing& parent, ActionReport report, std::uint64_t contents) override;
    void RemoveEmptiedFolder(FolderListing& parent, std::uint64_t contents) override;
    bool Settle() override;
    void Finish() override;

private:
    // An action handed out, waiting for its outcome; `silent` for one reported to no one.
    struct Pending {
        ActionReport report;
        bool silent = false;
        bool measured = false;  // its length comes with the outcome
    };
    void HandOut(FolderListing& listing, DeletionJob::Action action, const ActionReport& report, bool silent,
                 std::uint64_t after = 0);
    void HandOutBatch();
    void Take(const DeletionOutcome& outcome);
    void StopIfAsked();

    DeletionWorkers m_workers;
    // In the order handed out, as the outcomes come back; each place's
    // report keeps its path's room for the next report put there.
    RingQueue<Pending> m_pending;
    std::uint64_t m_handedOut = 0;  // the sequence number the workers give the next action
    const DeletionWorkers::Completion m_take;
    // The last actions of m_pending, not yet given to the workers: the
    // first batches are small, so that a run stopped soon after it began
    // has begun its deletions; then they double, to kBatch, and never
    // hold more than the bound on those in flight.
    std::vector<DeletionJob> m_batch;
    static constexpr std::size_t kFirstBatch = 8;
    static constexpr std::size_t kBatch = 256;
    const std::size_t m_batchBound;
    std::size_t m_batchLimit;
    bool m_stopped = false;
    const bool m_measure;
};
