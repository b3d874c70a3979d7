/*
 * Text goes through Write into the buffer, which Flush passes to the file when it is full, on
 * request or at Close. Close must therefore run while the file is still open.
 */
#include "archive.h"

#include <cstring>

CArchive::CArchive(CFile* file, UINT /*mode*/, int bufferSize)
    : m_pFile(file), m_buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 4096))
{
}

void CArchive::WriteString(const char* text) { Write(text, static_cast<UINT>(std::strlen(text))); }

void CArchive::Write(const void* data, UINT count)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t left = count;
    while (left > 0) {
        std::size_t room = m_buffer.size() - m_used;
        std::size_t take = left < room ? left : room;
        std::memcpy(m_buffer.data() + m_used, bytes, take);
        m_used += take;
        bytes += take;
        left -= take;
        // With an empty 4096-byte buffer, a write of 5000 sends 4096 to the file here and leaves
        // 904 for a later flush.
        if (m_used == m_buffer.size()) Flush();
    }
}

void CArchive::Flush()
{
    if (m_used == 0 || m_pFile == nullptr) return;
    // Empty the buffer before writing so a failed write is not repeated by
    // a later flush.
    std::size_t used = m_used;
    m_used = 0;
    m_pFile->Write(m_buffer.data(), static_cast<UINT>(used));
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}
