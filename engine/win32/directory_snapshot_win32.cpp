#include "directory_snapshot_win32.h"

namespace {

// Room for some hundreds of entries a call; the size the system's own
// listing asks for at a time.
const ULONG kBlockSize = 64 * 1024;

}  // namespace

bool DirectorySnapshot::Read(HANDLE folder, DWORD& error)
{
    m_blocks.clear();
    m_block = 0;
    m_entry = nullptr;
    for (bool restart = true;; restart = false) {
        Block block;
        block.bytes.reset(new unsigned char[kBlockSize]);
        NtCalls::Read read = NtCalls::ReadDirectory(folder, block.bytes.get(), kBlockSize, restart, block.used, error);
        if (read == NtCalls::Read::Failed) return false;
        if (read == NtCalls::Read::End) return true;
        m_blocks.push_back(std::move(block));
    }
}

const FullDirectoryEntry* DirectorySnapshot::Next()
{
    if (m_entry != nullptr && m_entry->nextEntryOffset != 0) {
        m_entry = reinterpret_cast<const FullDirectoryEntry*>(reinterpret_cast<const unsigned char*>(m_entry) +
                                                              m_entry->nextEntryOffset);
        return m_entry;
    }
    if (m_entry != nullptr) ++m_block;
    m_entry = nullptr;
    while (m_block < m_blocks.size() && m_blocks[m_block].used == 0) ++m_block;
    if (m_block == m_blocks.size()) return nullptr;
    m_entry = reinterpret_cast<const FullDirectoryEntry*>(m_blocks[m_block].bytes.get());
    return m_entry;
}
