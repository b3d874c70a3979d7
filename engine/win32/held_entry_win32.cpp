#include "held_entry_win32.h"

#include <cstdint>

#include "handle_facts_win32.h"
#include "nt_calls_win32.h"
#include "windows_name_win32.h"

const char kNotInPlace[] = "it is no longer where the listing found it";
const char kUnusableName[] = "its name cannot be used on Windows";

namespace {

// Marks (or unmarks) what `handle` has open for deletion at its close.
// Marking is refused, as DeleteFileA and RemoveDirectoryA would refuse,
// for a read-only file or a folder that is not empty.
bool SetDeleteOnClose(HANDLE handle, bool remove)
{
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace

Win32OpenFolder::Win32OpenFolder(HANDLE folder, const WineHost* wineHost)
    : handle(folder), host(wineHost), descriptor(wineHost ? wineHost->Descriptor(folder) : -1)
{
}

Win32OpenFolder::~Win32OpenFolder()
{
    if (host) host->Close(descriptor);
    CloseHandle(handle);
}

Win32HeldEntry::Win32HeldEntry(std::shared_ptr<const Win32OpenFolder> folder, std::wstring name)
    : m_folder(std::move(folder)), m_name(std::move(name))
{
}

HANDLE Win32HeldEntry::Open(ACCESS_MASK access, bool folder)
{
    // Such a name would be read as a path, a stream or a pattern.
    if (!IsUsableWindowsName(m_name.data(), m_name.size())) {
        Fail(kUnusableName);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = 0;
    const ULONG kind = folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE;
    HANDLE handle = NtCalls::OpenRelative(m_folder->handle, m_name, access, kind | FILE_OPEN_REPARSE_POINT, error);
    if (handle == INVALID_HANDLE_VALUE) FailWith(error);
    return handle;
}

// Whether `handle`, opened relative to the folder, has the entry itself
// open: not a link's target elsewhere, and not a link or junction opened
// itself where a folder is wanted. Under Wine on Linux, Linux tells: the
// entry, its link not followed, must be what the handle has open.
// Elsewhere the handle's final path must be the entry's place; on Windows
// a link opened with FILE_OPEN_REPARSE_POINT is at its own place.
bool Win32HeldEntry::IsItself(HANDLE handle, bool folder)
{
    bool itself = false;
    if (m_folder->host) {
        std::string name;
        HostEntry listed, opened;
        const WineHost& host = *m_folder->host;
        itself = LinuxName(name) && host.EntryAt(m_folder->descriptor, name, listed) == 0 &&
                 host.EntryOf(handle, opened) == 0 && !listed.IsLink() && listed.SameAs(opened) &&
                 listed.IsFolder() == folder;
    } else {
        // Under Wine the final path fails beyond MAX_PATH characters.
        const std::wstring final = FinalPathWide(handle);
        if (final.empty()) return Fail("the system cannot tell where it lies");
        const std::wstring& place = m_folder->place;
        BY_HANDLE_FILE_INFORMATION identity;
        itself = !place.empty() && SamePath(final, place + m_name) && IdentityOf(handle, identity) &&
                 !(folder && (identity.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    }
    return itself || Fail(kNotInPlace);
}

bool Win32HeldEntry::LinuxName(std::string& name)
{
    if (!m_linuxNameKnown) m_linuxNameKnown = m_folder->host->NameIn(m_folder->handle, m_name, m_linuxName);
    name = m_linuxName;
    return m_linuxNameKnown;
}

// Opened with DELETE relative to the folder, the entry meets the system's
// own refusals: a file held without sharing deletion (sharing violation),
// a read-only file, a folder that is not empty (both at marking it for
// deletion). Checked again on that handle to be the entry itself: it may
// have been swapped for a link since it was listed, while its line was
// logged, or while the deletion waited for a worker.
bool Win32HeldEntry::Delete(bool folder)
{
    HANDLE handle = Open(DELETE | FILE_READ_ATTRIBUTES, folder);
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (!IsItself(handle, folder) || !(SetDeleteOnClose(handle, true) || FailWith(GetLastError()))) {
        CloseHandle(handle);
        return false;
    }
    if (!m_folder->host) return RemoveAtClose(handle);
    bool removed = RemoveThroughHost(handle, folder);
    CloseHandle(handle);
    return removed;
}

// Under Wine on Linux the mark is taken back, since Wine would unlink by
// a path at the close (unlink_closed_fd), and the entry is removed with
// unlinkat() on the folder's descriptor. A refusal of Linux (an
// immutable file, a folder the user cannot write) comes back from it.
bool Win32HeldEntry::RemoveThroughHost(HANDLE handle, bool folder)
{
    if (!SetDeleteOnClose(handle, false)) return FailWith(GetLastError());
    std::string name;
    if (!LinuxName(name)) return Fail(kNotInPlace);
    int error = m_folder->host->RemoveAt(m_folder->descriptor, name, folder);
    return error == 0 || FailWith(WineHost::Win32Error(error));
}

// Elsewhere the handle's close deletes. Wine drops a refusal of Linux at
// that close without a word (the set-information call and CloseHandle
// both succeed), so the entry is looked for again in the folder: if it is
// still there, the deletion was refused. Closes `handle`.
bool Win32HeldEntry::RemoveAtClose(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION identity;
    bool known = IdentityOf(handle, identity);
    CloseHandle(handle);
    return !known || IsGoneFromFolder(identity) || FailWith(ERROR_ACCESS_DENIED);
}

// From the entry opened, never from a listing: what is judged is what a
// deletion would open.
bool Win32HeldEntry::ReadInfo(EntryInfo& info, bool folder)
{
    HANDLE handle = Open(FILE_READ_ATTRIBUTES, folder);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool read = IsItself(handle, folder) && (SizeAndTimeOf(handle, info) || FailWith(GetLastError()));
    CloseHandle(handle);
    return read;
}

bool Win32HeldEntry::IsGoneFromFolder(const BY_HANDLE_FILE_INFORMATION& identity)
{
    DWORD error = 0;
    HANDLE handle = NtCalls::OpenRelative(m_folder->handle, m_name, FILE_READ_ATTRIBUTES, FILE_OPEN_REPARSE_POINT,
                                          error);
    if (handle == INVALID_HANDLE_VALUE) return true;
    BY_HANDLE_FILE_INFORMATION now;
    bool same = IdentityOf(handle, now) && SameIdentity(now, identity);
    CloseHandle(handle);
    return !same;
}

bool Win32HeldEntry::Fail(const CString& reason)
{
    m_lastError = reason;
    return false;
}

bool Win32HeldEntry::FailWith(DWORD error) { return Fail(SystemMessage(error)); }
