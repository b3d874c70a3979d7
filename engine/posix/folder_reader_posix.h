// Reads a folder's entries from its descriptor with getdents64, into a
// buffer that the listings of one walk pass on from one folder to the
// next: a folder costs its reads and nothing else (no descriptor checks,
// no allocation once the walk has been as deep before).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "fs/platform_services.h"

// The buffers of one walk's listings, each lent to one listing at a time.
// For the walk's own thread: the listings of one walk are made and ended there.
class ListingBuffers {
public:
    static const std::size_t kSize = 32768;  // as the C library reads a folder
    std::unique_ptr<char[]> Lend();
    void GiveBack(std::unique_ptr<char[]> buffer);

private:
    std::vector<std::unique_ptr<char[]>> m_free;
};

// Hears of the entries each read of a FolderReader brings, as they come.
class ReadObserver {
public:
    virtual void EntriesRead(const char* entries, std::size_t bytes) = 0;

protected:
    ~ReadObserver() = default;
};

// The first entries of a folder as one thread read them, for a reader on
// another thread to go on from: getdents64's records as they came.
struct ReadEntries {
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;  // less than a whole buffer once the reading is over
    std::size_t filled = 0;
    bool ended = false;
    int error = 0;
};

class FolderReader {
public:
    // `fd` stays the caller's; `buffers` and `observer` outlive the reader.
    // It goes on from `read`, what another reader of `fd` read from its
    // start, when there is that.
    FolderReader(int fd, ListingBuffers& buffers, ReadEntries read = ReadEntries(), ReadObserver* observer = nullptr);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Makes the next entry current; false at the end, or when a read
    // failed (Error() says why) after every entry read before it was shown.
    bool Next();
    const char* Name() const { return m_name; }
    unsigned char Type() const { return m_type; }
    ino_t Inode() const { return m_inode; }
    int Error() const { return m_error; }

    // Whether the folder holds an entry called `name`, of any kind, told
    // from the entries read: a small folder is read to its end at once
    // (the reads it needs anyway), the current entry stays current.
    // Unknown when the buffer no longer holds the listing from its start
    // or cannot hold it whole, after a failed read, and for a name that
    // differs from `name` only in letter case, which a file system that
    // ignores case would take for it.
    Presence Holds(const char* name);

    // Reads from the start as much of the listing as the buffer takes
    // (what Holds reads), and hands that over for another reader to go
    // on from; a buffer of just the size needed once the listing is over.
    ReadEntries ReadAhead();

private:
    bool Read(std::size_t at);
    void ReadWhatFits();

    const int m_fd;
    ListingBuffers& m_buffers;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = ListingBuffers::kSize;
    ReadObserver* const m_observer;
    std::size_t m_filled = 0;  // bytes of entries in the buffer
    std::size_t m_next = 0;    // where the entry after the current one begins
    bool m_fromStart = true;   // the buffer still holds the first entries read
    bool m_ended = false;      // a read found the end
    int m_error = 0;           // errno of a failed read
    const char* m_name = nullptr;
    unsigned char m_type = 0;
    ino_t m_inode = 0;
};
