#include "handle_facts_win32.h"

#include "../../framework/code_page.h"
#include "wine_host_win32.h"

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

// Unlike GetFileInformationByHandle, which also asks the file's name and
// its volume, this asks neither: Wine finds both by walking the entry's
// Linux path up to its drive, a look-up per level on every call (slow in a
// deep tree), and fails once that path is longer than Linux takes (4,096
// bytes), so a file below that depth would be measured as empty and never
// shown to be old enough.
bool SizeAndTimeOf(HANDLE handle, EntryInfo& info)
{
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return false;
    info.bytes = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    info.modified = UnixSeconds(static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart));
    return true;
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

// Under Wine the volume's serial number is found by walking the file's
// Linux path up to its drive, which fails below a path of 4,096 bytes: the
// run's own output there would be no file of its own, and be deleted.
bool FileIdentityOf(HANDLE handle, FileIdentity& identity)
{
    if (const WineHost* host = WineHost::Linux()) {
        HostEntry entry;
        if (host->EntryOf(handle, entry) != 0) return false;
        identity.volume = entry.device;
        identity.file = entry.inode;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!IdentityOf(handle, info)) return false;
    identity = IdentityFields(info);
    return true;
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
