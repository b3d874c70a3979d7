#include "listing_ahead_posix.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Folders read and waiting for the walk: enough to keep the walk from
// waiting on small folders, few enough to hold little (a small folder's
// records are a few hundred bytes; a folder larger than one buffer holds
// one buffer), and a small part of the descriptors the process may open.
// Reading resumes once the walk has taken a quarter of them.
const std::size_t kMostRead = 64;
// Folders queued at once: past this, a subfolder is left to the walk (a
// folder of a hundred thousand subfolders would otherwise queue them all).
const std::size_t kMostFolders = 16384;

bool IsDots(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

}  // namespace

// One subfolder to read ahead. `refs`: its slot (in the listing or the
// folder above that found it) and its place on the stack, until each is done.
struct AheadFolder {
    enum class State {
        Queued,   // on the stack
        Reading,  // a helper opens and reads it
        Read,     // waiting for the walk
        Unread,   // for the walk to open itself: not read, or let go of
        Dropped,  // passed by: what a helper reads of it goes
    };
    AheadFolder(std::shared_ptr<OpenFolder> above, const char* entryName) : parent(std::move(above)), name(entryName) {}

    std::shared_ptr<OpenFolder> parent;  // open while this is to be read
    std::string name;
    State state = State::Queued;
    int refs = 2;
    std::shared_ptr<OpenFolder> folder;    // once read
    ReadEntries entries;                   // once read
    std::vector<AheadFolder*> subfolders;  // once read: its own slots
    AheadFolder* previousRead = nullptr;   // in the list of those read, while Read
    AheadFolder* nextRead = nullptr;
};

// What the holder of the lock let go of, freed once it is released:
// closing a folder is a system call.
struct ListingAhead::Unused {
    Unused() = default;
    Unused(const Unused&) = delete;
    Unused& operator=(const Unused&) = delete;
    ~Unused() { Free(); }
    void Free()
    {
        for (AheadFolder* folder : folders) delete folder;
        folders.clear();
        open.clear();
    }
    std::vector<AheadFolder*> folders;
    std::vector<std::shared_ptr<OpenFolder>> open;
};

// A quarter of the descriptors for the walk's folders and its deletions'
// before the helpers open nothing more, an eighth at most held by them:
// the walk, its second looks at a folder, its deletions and the programs
// it runs find the rest as they found them without helpers.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the one call
ListingAhead::ListingAhead(int helpers, std::size_t descriptors)
    : m_opensBelow(descriptors / 4),
      m_mostRead(std::min(kMostRead, descriptors / 8)),
      m_resumeAt(m_mostRead * 3 / 4),
      m_helperCount(helpers)
{
}

ListingAhead::~ListingAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closing = true;
    }
    m_work.notify_all();
    for (std::thread& helper : m_helpers) helper.join();
    // Every listing of the walk has dropped its slots: what is left is on
    // the stack alone.
    Unused unused;
    for (AheadFolder* folder : m_queued) Release(folder, unused);
}

void ListingAhead::Queue(const std::shared_ptr<OpenFolder>& folder, const char* entries, std::size_t bytes,
                         std::vector<AheadFolder*>& slots)
{
    std::lock_guard<std::mutex> lock(m_lock);
    QueueLocked(folder, entries, bytes, slots);
    // The threads start with the first folder queued, on the walk's
    // thread: a folder opened long before its walk (the command line
    // opens every one first) holds none.
    if (m_helpers.empty() && !m_queued.empty())
        for (int i = 0; i < m_helperCount; ++i) m_helpers.emplace_back([this] { Help(); });
    WakeHelpers();
}

// The walk reads a folder's entries in their order and enters its
// subfolders in that order: the first ends on top of the stack.
void ListingAhead::QueueLocked(const std::shared_ptr<OpenFolder>& folder, const char* entries, std::size_t bytes,
                               std::vector<AheadFolder*>& slots)
{
    const std::size_t first = m_queued.size();
    for (std::size_t at = 0; at < bytes;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        at += entry->d_reclen;
        if (entry->d_type != DT_DIR || IsDots(entry->d_name)) continue;
        if (m_folders >= kMostFolders) {
            slots.push_back(nullptr);
            continue;
        }
        auto* subfolder = new AheadFolder(folder, entry->d_name);
        ++m_folders;
        slots.push_back(subfolder);
        m_queued.push_back(subfolder);
    }
    std::reverse(m_queued.begin() + static_cast<std::ptrdiff_t>(first), m_queued.end());
}

bool ListingAhead::Take(AheadFolder* slot, Taken& taken)
{
    Unused unused;
    bool read = false;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (slot->state == AheadFolder::State::Queued) {
            slot->state = AheadFolder::State::Unread;
            unused.open.push_back(std::move(slot->parent));
        }
        while (slot->state == AheadFolder::State::Reading) {
            m_awaited = slot;
            m_ready.wait(lock);
        }
        m_awaited = nullptr;
        read = slot->state == AheadFolder::State::Read;
        if (read) {
            taken.folder = std::move(slot->folder);
            taken.entries = std::move(slot->entries);
            taken.subfolders = std::move(slot->subfolders);
            slot->subfolders.clear();
            Unlist(slot);
            slot->state = AheadFolder::State::Unread;
        }
        Release(slot, unused);
        Trim(unused);
    }
    return read;
}

void ListingAhead::Drop(AheadFolder* slot)
{
    Unused unused;  // closes what was read, past the lock
    std::lock_guard<std::mutex> lock(m_lock);
    DropLocked(slot, unused);
    Trim(unused);
}

// The top of the stack, of folders no longer to be read: neither they nor
// their parents' descriptors wait for a helper to come by.
void ListingAhead::Trim(Unused& unused)
{
    while (!m_queued.empty() && m_queued.back()->state != AheadFolder::State::Queued) {
        Release(m_queued.back(), unused);
        m_queued.pop_back();
    }
}

// The folder of `slot` and every one read below it.
void ListingAhead::DropLocked(AheadFolder* slot, Unused& unused)
{
    std::vector<AheadFolder*> passed{slot};
    while (!passed.empty()) {
        AheadFolder* folder = passed.back();
        passed.pop_back();
        if (folder == nullptr) continue;  // a subfolder never queued
        if (folder->state == AheadFolder::State::Read) {
            Unlist(folder);
            passed.insert(passed.end(), folder->subfolders.begin(), folder->subfolders.end());
            folder->subfolders.clear();
        }
        // Not to be read: its parent may close. A helper reading it sees
        // this when it is done, and keeps nothing.
        if (folder->state == AheadFolder::State::Queued) unused.open.push_back(std::move(folder->parent));
        folder->state = AheadFolder::State::Dropped;
        Release(folder, unused);
    }
}

bool ListingAhead::LetGo()
{
    Unused unused;
    bool any = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        while (m_firstRead != nullptr) {
            AheadFolder* folder = m_firstRead;
            Unlist(folder);
            unused.open.push_back(std::move(folder->folder));
            folder->entries = ReadEntries();
            folder->state = AheadFolder::State::Unread;
            // The walk lists it itself, and queues these again.
            std::vector<AheadFolder*> below = std::move(folder->subfolders);
            folder->subfolders.clear();
            for (AheadFolder* subfolder : below) DropLocked(subfolder, unused);
            any = true;
        }
        Trim(unused);
    }
    return any;
}

void ListingAhead::Release(AheadFolder* folder, Unused& unused)
{
    if (--folder->refs > 0) return;
    --m_folders;
    unused.folders.push_back(folder);
}

void ListingAhead::ListRead(AheadFolder* folder)
{
    folder->state = AheadFolder::State::Read;
    folder->previousRead = nullptr;
    folder->nextRead = m_firstRead;
    if (m_firstRead) m_firstRead->previousRead = folder;
    m_firstRead = folder;
    ++m_read;
}

void ListingAhead::Unlist(AheadFolder* folder)
{
    if (folder->previousRead)
        folder->previousRead->nextRead = folder->nextRead;
    else
        m_firstRead = folder->nextRead;
    if (folder->nextRead) folder->nextRead->previousRead = folder->previousRead;
    folder->previousRead = folder->nextRead = nullptr;
    --m_read;
    if (m_heldBack && m_read <= m_resumeAt) {
        m_heldBack = false;
        m_work.notify_all();
    }
}

bool ListingAhead::MayRead() const { return m_read < m_mostRead && OpenFolder::Count() < m_opensBelow; }

void ListingAhead::WakeHelpers()
{
    if (m_idle > 0 && !m_queued.empty() && MayRead()) m_work.notify_all();
}

void ListingAhead::Help()
{
    ListingBuffers buffers;  // this thread's own
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_closing) {
        if (m_queued.empty()) {
            ++m_idle;
            m_work.wait(lock);
            --m_idle;
            continue;
        }
        if (!MayRead()) {
            // Descriptors come free on other threads without a word: looked at again soon.
            if (m_read >= m_mostRead) m_heldBack = true;
            ++m_idle;
            m_work.wait_for(lock, std::chrono::milliseconds(1));
            --m_idle;
            continue;
        }
        AheadFolder* folder = m_queued.back();
        m_queued.pop_back();
        Unused unused;
        if (folder->state == AheadFolder::State::Queued) ReadOne(folder, buffers, lock, unused);
        Release(folder, unused);
        if (unused.folders.empty() && unused.open.empty()) continue;
        lock.unlock();
        unused.Free();
        lock.lock();
    }
}

// Opens and reads `folder` past the lock, which `lock` holds on either side.
void ListingAhead::ReadOne(AheadFolder* folder, ListingBuffers& buffers, std::unique_lock<std::mutex>& lock,
                           Unused& unused)
{
    folder->state = AheadFolder::State::Reading;
    const int parent = folder->parent->fd;
    const char* name = folder->name.c_str();
    lock.unlock();
    std::shared_ptr<OpenFolder> open;
    ReadEntries entries;
    const int fd = OpenSubfolderOnSameMount(parent, name);
    if (fd >= 0) {
        open = std::make_shared<OpenFolder>(fd);
        FolderReader reader(fd, buffers);
        entries = reader.ReadAhead();
    }
    lock.lock();
    unused.open.push_back(std::move(folder->parent));  // opened below it: no longer needed
    if (folder->state == AheadFolder::State::Dropped) {
        unused.open.push_back(std::move(open));
    } else if (!open) {
        folder->state = AheadFolder::State::Unread;
    } else {
        folder->folder = std::move(open);
        folder->entries = std::move(entries);
        QueueLocked(folder->folder, folder->entries.buffer.get(), folder->entries.filled, folder->subfolders);
        ListRead(folder);
        WakeHelpers();
    }
    if (m_awaited == folder) m_ready.notify_one();
}
