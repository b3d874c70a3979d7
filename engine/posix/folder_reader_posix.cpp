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

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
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
    const ssize_t got = ::getdents64(m_fd, m_buffer.get() + at, ListingBuffers::kSize - at);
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
    return true;
}

Presence FolderReader::Holds(const char* name)
{
    if (!m_fromStart) return Presence::Unknown;
    // What is read here is what the next entries would have read.
    if (m_filled == 0 && !m_ended && m_error == 0) Read(0);
    if (!m_ended && m_error == 0 && m_filled > 0 && ListingBuffers::kSize - m_filled >= kEntryRoom) Read(m_filled);
    Presence found = Presence::Absent;
    for (std::size_t at = 0; at < m_filled;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer.get() + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, name) == 0) return Presence::Present;
        if (SameIgnoringCase(entry->d_name, name)) found = Presence::Unknown;
    }
    return m_ended ? found : Presence::Unknown;
}
