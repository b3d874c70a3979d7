// Opening an entry of a folder relative to the folder's own handle, and
// reading the entries of the folder a handle has open: the two things the
// Win32 calls cannot do. They take whole paths, which the system resolves
// again at each call, so a folder swapped for a link between two calls
// leads the second one elsewhere. NtOpenFile with
// OBJECT_ATTRIBUTES.RootDirectory resolves the name inside the folder the
// handle has open, wherever that folder is now, and NtQueryDirectoryFile
// reads that folder's own entries. ntdll.dll is looked up at run time, so
// the program links against no more than it did.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>

// The native name of an entry and the OBJECT_ATTRIBUTES that name it
// inside a folder handle.
class RelativeName {
public:
    RelativeName(HANDLE folder, const std::wstring& name);
    RelativeName(const RelativeName&) = delete;
    RelativeName& operator=(const RelativeName&) = delete;

    // Case-insensitive, like every Win32 name.
    OBJECT_ATTRIBUTES* Attributes() { return &m_attributes; }

private:
    std::wstring m_wide;
    UNICODE_STRING m_string{};
    OBJECT_ATTRIBUTES m_attributes{};
};

// One entry as NtQueryDirectoryFile gives it (FILE_FULL_DIR_INFORMATION):
// the entries of one read lie one after another, each 8-byte aligned.
struct FullDirectoryEntry {
    ULONG nextEntryOffset;  // 0 for the last of a read
    ULONG fileIndex;
    LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime;
    LARGE_INTEGER endOfFile, allocationSize;
    ULONG fileAttributes;
    ULONG fileNameLength;  // in bytes, no NUL
    ULONG eaSize;
    WCHAR fileName[1];
};

class NtCalls {
public:
    // The entry `name` (one name, no path) of the folder open as
    // `folder`, opened with `access` and the NtOpenFile `options`, sharing
    // everything. INVALID_HANDLE_VALUE on failure, with `error` the Win32
    // error. On Windows FILE_OPEN_REPARSE_POINT opens a link itself; under
    // Wine 8 the server's open() follows a link in the last place all the
    // same (server/fd.c, open_fd), so the caller checks what it got.
    static HANDLE OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG options,
                               DWORD& error);

    enum class Read { Entries, End, Failed };
    // The next entries of the folder open as `folder` (synchronous
    // handle) into `buffer`, from the first when `restart`; `bytes` says
    // how much of it they fill. End once every entry has been read, which
    // is no failure; Failed with `error` the Win32 error.
    static Read ReadDirectory(HANDLE folder, void* buffer, ULONG size, bool restart, ULONG& bytes, DWORD& error);
};
