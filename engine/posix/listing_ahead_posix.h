// Folders listed ahead of the walk, on threads of their own: each opened
// relative to its parent's descriptor as the walk opens it, never through
// a link and never onto another mount, and read from its start as the
// walk's own first reads would. The walk takes a folder's descriptor and
// what was read of it when it enters the folder, or passes it by: then
// what was read of it and below it goes, unused. The subfolders of a
// folder read are queued at once, the first on top, so that the threads
// read in the walk's own order, a bounded number of folders ahead of it.
//
// Only ever a saving of the walk's own reads: a folder that could not be
// opened ahead (or not yet) the walk opens itself, as it would have, and
// names what fails there as it would have. What fails to read ahead is
// kept and shown where the walk would have found it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "folder_reader_posix.h"
#include "open_folder_posix.h"

struct AheadFolder;

class ListingAhead {
public:
    // What the walk takes of a folder read ahead.
    struct Taken {
        std::shared_ptr<OpenFolder> folder;
        ReadEntries entries;
        std::vector<AheadFolder*> subfolders;  // those among the entries, queued in turn
    };

    // `helpers` threads, from the first folder queued on, in a process that
    // may open `descriptors` files; they hold a small part of them.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the one call
    ListingAhead(int helpers, std::size_t descriptors);
    // Ends the threads and closes every folder they opened and the walk
    // did not take.
    ~ListingAhead();
    ListingAhead(const ListingAhead&) = delete;
    ListingAhead& operator=(const ListingAhead&) = delete;

    // Queues the subfolders among `bytes` of getdents64 records, read from
    // `folder`, and appends a slot for each to `slots`, in their order
    // (null for one that is not queued).
    void Queue(const std::shared_ptr<OpenFolder>& folder, const char* entries, std::size_t bytes,
               std::vector<AheadFolder*>& slots);
    // The walk enters the folder of `slot`: true with what was read of it,
    // false for the walk to open it itself. Either way the slot is done.
    bool Take(AheadFolder* slot, Taken& taken);
    // The walk passes the folder of `slot` by: the slot is done, and what
    // was read of the folder and below it goes.
    void Drop(AheadFolder* slot);
    // Closes every folder read ahead and not yet taken (the walk opens them
    // itself when it gets there): true when there was one, for a walk short
    // of descriptors to try again.
    bool LetGo();

private:
    struct Unused;
    void Help();
    void ReadOne(AheadFolder* folder, ListingBuffers& buffers, std::unique_lock<std::mutex>& lock, Unused& unused);
    void QueueLocked(const std::shared_ptr<OpenFolder>& folder, const char* entries, std::size_t bytes,
                     std::vector<AheadFolder*>& slots);
    void DropLocked(AheadFolder* slot, Unused& unused);
    void Trim(Unused& unused);
    void Release(AheadFolder* folder, Unused& unused);
    void ListRead(AheadFolder* folder);
    void Unlist(AheadFolder* folder);
    bool MayRead() const;
    void WakeHelpers();

    const std::size_t m_opensBelow;  // the helpers open nothing while this many folders are open
    const std::size_t m_mostRead;
    const std::size_t m_resumeAt;
    const int m_helperCount;
    std::mutex m_lock;
    std::condition_variable m_work;      // for the helpers: folders queued, or room ahead again
    std::condition_variable m_ready;     // for the walk: the folder it waits for is read
    std::vector<AheadFolder*> m_queued;  // a stack: the next folder the walk will want on top
    std::size_t m_read = 0;              // folders read and not yet taken or dropped
    AheadFolder* m_firstRead = nullptr;  // the list of them
    bool m_heldBack = false;             // a helper waits for the walk to take some
    std::size_t m_folders = 0;           // every AheadFolder alive
    int m_idle = 0;                      // helpers waiting for work
    const AheadFolder* m_awaited = nullptr;
    bool m_closing = false;
    std::vector<std::thread> m_helpers;
};
