// The entries of a held folder, read through its handle all at once when
// the listing starts (NtQueryDirectoryFile), so that everything a listing
// tells of an entry (its name, kind, size and dates) comes from the folder
// actually held, never from a path resolved again. Read into a few large
// blocks: nothing is allocated per entry. A snapshot like the system's own
// listing: entries deleted meanwhile still come back, new ones never do.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "nt_calls_win32.h"

class DirectorySnapshot {
public:
    // Reads every entry of the folder open as `folder`, from the first;
    // false with `error` when the folder cannot be read to its end (the
    // entries read before the failure are still given).
    bool Read(HANDLE folder, DWORD& error);
    // Whether the read gave no entry at all.
    bool Empty() const { return m_blocks.empty(); }
    // The next entry, or null once every entry has been given.
    const FullDirectoryEntry* Next();

private:
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        ULONG used = 0;
    };
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;
    const FullDirectoryEntry* m_entry = nullptr;
};
