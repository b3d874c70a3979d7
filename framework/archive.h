// CArchive in store mode: collects bytes in a fixed buffer and hands the
// file whole buffers, so a long log costs one write per buffer, not one
// per line.
// Departs from the class it imitates: store mode only, text only; the
// destructor of an archive that was never closed drops its buffer instead
// of flushing it (that only happens while an exception unwinds).
#pragma once

#include <vector>

#include "afx_types.h"
#include "file.h"

class CArchive {
public:
    enum Mode { store = 0 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Writes the string's bytes without any terminator.
    void WriteString(const char* text);
    void Write(const void* data, UINT count);
    void Flush();
    // Flushes the buffer into the file and detaches from it; the file stays open.
    void Close();

private:
    CFile* m_pFile;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};
