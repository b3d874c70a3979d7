#include "handle_facts_win32.h"

#include <mbstring.h>

// Two known paths that name the same place; an unknown one matches nothing.
bool SamePath(const CString& a, const CString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() &&
           _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<const char*>(a)),
                    reinterpret_cast<const unsigned char*>(static_cast<const char*>(b))) == 0;
}

bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& identity)
{
    return GetFileInformationByHandle(handle, &identity) != FALSE;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

FileIdentity IdentityFields(const BY_HANDLE_FILE_INFORMATION& identity)
{
    FileIdentity fields;
    fields.volume = identity.dwVolumeSerialNumber;
    fields.file = (static_cast<std::uint64_t>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    return fields;
}

// Opens `path` by its path, following a link in the last place (under
// Wine every open does), sharing everything.
HANDLE OpenByPath(const CString& path, DWORD access)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
