#include "folder_reader_posix.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace {

// Room a read needs to be sure to take one entry: the record of a name of
// the longest length a file system allows.
const std::size_t kEntryRoom = offsetof(struct dirent64, d_name) + 256 + 8;

// Enough free buffers for the deepest part of a usual tree; a deeper one
// hands the rest back to the heap as it is left.
const std::size_t kKeptFree = 64;

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (Folded(*a) != Folded(*b)) return false;
    return *a == *b;
}

}  // namespace

std::unique_ptr<char[]> ListingBuffers::Lend()
{
    if (m_free.empty()) return std::make_unique<char[]>(kSize);
    std::unique_ptr<char[]> buffer = std::move(m_free.back());
    m_free.pop_back();
    return buffer;
}

void ListingBuffers::GiveBack(std::unique_ptr<char[]> buffer)
{
    if (m_free.size() < kKeptFree) m_free.push_back(std::move(buffer));
}

FolderReader::FolderReader(int fd, ListingBuffers& buffers, ReadEntries read, ReadObserver* observer)
    : m_fd(fd),
      m_buffers(buffers),
      m_buffer(std::move(read.buffer)),
      m_capacity(read.capacity),
      m_observer(observer),
      m_filled(read.filled),
      m_ended(read.ended),
      m_error(read.error)
{
    if (!m_buffer) {
        m_buffer = buffers.Lend();
        m_capacity = ListingBuffers::kSize;
    }
}

// A buffer of just the size a listing read ahead needed is not one to lend again.
FolderReader::~FolderReader()
{
    if (m_buffer && m_capacity == ListingBuffers::kSize) m_buffers.GiveBack(std::move(m_buffer));
}

bool FolderReader::Next()
{
    while (m_next >= m_filled) {
        if (m_ended || m_error != 0) return false;
        m_fromStart = m_filled == 0;
        if (!Read(0)) return false;
    }
    const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer.get() + m_next);
    m_next += entry->d_reclen;
    m_name = entry->d_name;
    m_type = entry->d_type;
    m_inode = static_cast<ino_t>(entry->d_ino);
    return true;
}

// Reads the next entries into the buffer from `at` on (0: over what was there).
bool FolderReader::Read(std::size_t at)
{
    const ssize_t got = ::getdents64(m_fd, m_buffer.get() + at, m_capacity - at);
    if (got < 0) {
        m_error = errno;
        return false;
    }
    if (got == 0) {
        m_ended = true;
        return false;
    }
    if (at == 0) m_next = 0;
    m_filled = at + static_cast<std::size_t>(got);
    if (m_observer) m_observer->EntriesRead(m_buffer.get() + at, static_cast<std::size_t>(got));
    return true;
}

void FolderReader::ReadWhatFits()
{
    if (m_filled == 0 && !m_ended && m_error == 0) Read(0);
    if (!m_ended && m_error == 0 && m_filled > 0 && m_capacity - m_filled >= kEntryRoom) Read(m_filled);
}

ReadEntries FolderReader::ReadAhead()
{
    ReadWhatFits();
    ReadEntries read;
    read.filled = m_filled;
    read.ended = m_ended;
    read.error = m_error;
    if (m_ended || m_error != 0) {
        // Nothing more will be read into it: the records alone are kept.
        read.capacity = m_filled;
        read.buffer = std::make_unique<char[]>(m_filled > 0 ? m_filled : 1);
        std::memcpy(read.buffer.get(), m_buffer.get(), m_filled);
    } else {
        read.capacity = m_capacity;
        read.buffer = std::move(m_buffer);
        m_buffer = m_buffers.Lend();
    }
    m_filled = 0;
    m_next = 0;
    return read;
}

Presence FolderReader::Holds(const char* name)
{
    if (!m_fromStart) return Presence::Unknown;
    // What is read here is what the next entries would have read.
    ReadWhatFits();
    Presence found = Presence::Absent;
    // Every folder is asked for a few names: most entries differ at their
    // first byte, told apart here with no call.
    const char first = Folded(name[0]);
    for (std::size_t at = 0; at < m_filled;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer.get() + at);
        at += entry->d_reclen;
        if (Folded(entry->d_name[0]) != first || !SameIgnoringCase(entry->d_name, name)) continue;
        if (std::strcmp(entry->d_name, name) == 0) return Presence::Present;
        found = Presence::Unknown;
    }
    return m_ended ? found : Presence::Unknown;
}
