#include "handle_facts_win32.h"

#include "../../framework/code_page.h"

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return !a.empty() && !b.empty() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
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

std::int64_t UnixSeconds(std::uint64_t ticks)
{
    const std::int64_t kFrom1601To1970 = 11644473600LL;
    return static_cast<std::int64_t>(ticks / 10000000ULL) - kFrom1601To1970;
}

std::wstring AnyLengthPath(const char* path)
{
    const CString full = FullPathName(path);
    return LongPathForm(WidePath(full.IsEmpty() ? path : static_cast<const char*>(full)));
}

// Opens `path` by its path, following a link in the last place (under
// Wine every open does), sharing everything.
HANDLE OpenByPath(const std::wstring& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
