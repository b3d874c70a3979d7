// Opening an entry of a folder relative to the folder's own handle, the
// one thing the Win32 calls cannot do: they take whole paths, which the
// system resolves again at each call, so a folder swapped for a link
// between two calls leads the second one elsewhere. NtOpenFile with
// OBJECT_ATTRIBUTES.RootDirectory resolves the name inside the folder
// the handle has open, wherever that folder is now. ntdll.dll is looked
// up at run time, so the program links against no more than it did.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>

#include "../../framework/cstring.h"

// The native name of an entry, UTF-16 from the code page of the ANSI file
// calls, and the OBJECT_ATTRIBUTES that name it inside a folder handle.
class RelativeName {
public:
    RelativeName(HANDLE folder, const CString& name);
    RelativeName(const RelativeName&) = delete;
    RelativeName& operator=(const RelativeName&) = delete;

    // Case-insensitive, like every Win32 name.
    OBJECT_ATTRIBUTES* Attributes() { return &m_attributes; }

private:
    std::wstring m_wide;
    UNICODE_STRING m_string{};
    OBJECT_ATTRIBUTES m_attributes{};
};

class NtCalls {
public:
    // The entry `name` (one name, no path) of the folder open as
    // `folder`, opened with `access` and the NtOpenFile `options`, sharing
    // everything. INVALID_HANDLE_VALUE on failure, with `error` the Win32
    // error. On Windows FILE_OPEN_REPARSE_POINT opens a link itself; under
    // Wine 8 the server's open() follows a link in the last place all the
    // same (server/fd.c, open_fd), so the caller checks what it got.
    static HANDLE OpenRelative(HANDLE folder, const CString& name, ACCESS_MASK access, ULONG options, DWORD& error);
};
