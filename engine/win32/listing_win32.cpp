#include "listing_win32.h"

#include <algorithm>
#include <cstdint>

#include "handle_facts_win32.h"
#include "nt_calls_win32.h"
#include "recycle_bin_win32.h"
#include "root_check_win32.h"
#include "windows_name_win32.h"

namespace {

const ACCESS_MASK kListAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// FILETIME counts 100 ns steps since 1601; the engine counts seconds since 1970.
std::int64_t UnixSeconds(const FILETIME& time)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const std::int64_t kFrom1601To1970 = 11644473600LL;
    return static_cast<std::int64_t>(ticks / 10000000ULL) - kFrom1601To1970;
}

// `folder` with one '\' added unless it ends in one: the folder that its
// "*.*" pattern lists, so "C:" is the root of C: as the listing sees it.
CString FolderOfPattern(const CString& folder) { return folder.Right(1) == "\\" ? folder : folder + "\\"; }

// Whether `path` names a file: asked only once it could not be listed,
// whose open of "file\" or listing of "file\*.*" tells that only as a
// bad name or path.
bool IsPlainFile(const CString& path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::unique_ptr<Win32Listing> Win32Listing::OpenTop(const CString& path, const WineHost* host, CString* error)
{
    // Followed wherever it leads, as the user gave it.
    CString folder = FolderOfPattern(path);
    HANDLE handle = CreateFileA(folder, kListAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        if (error) *error = SystemMessage(IsPlainFile(path) ? ERROR_DIRECTORY : reason);
        return nullptr;
    }
    auto listing = std::make_unique<Win32Listing>(handle, host, std::make_shared<Win32WalkState>());
    if (!listing->Open(path, FinalPathOf(handle))) {
        if (error) *error = IsPlainFile(path) ? SystemMessage(ERROR_DIRECTORY) : listing->LastError();
        return nullptr;
    }
    return listing;
}

Win32Listing::Win32Listing(HANDLE folder, const WineHost* host, std::shared_ptr<Win32WalkState> walk)
    : m_open(std::make_shared<Win32OpenFolder>(folder, host)),
      m_folder(folder),
      m_host(host),
      m_walk(std::move(walk)),
      m_descriptor(m_open->descriptor),
      m_entry(m_open, CString(), CString())
{
}

Win32Listing::~Win32Listing() { m_find.Close(); }

bool Win32Listing::Open(const CString& path, const CString& place)
{
    m_place = place;
    m_path = path;
    if (!m_place.IsEmpty() && m_place.Right(1) != "\\") m_place += '\\';
    if (m_host && m_descriptor < 0) return Fail("Wine gives no descriptor of it");
    m_more = m_find.FindFile(FolderOfPattern(path) + "*.*") != FALSE;
    if (!m_more) return FailWith(GetLastError());
    return true;
}

bool Win32Listing::FindNextEntry()
{
    if (!m_more) {
        m_broken = m_endError != ERROR_NO_MORE_FILES;
        if (m_broken) m_lastError = SystemMessage(m_endError);
        return false;
    }
    // CFileFind reads one entry ahead; when that read fails, the error is
    // still the one FindNextFileA left, and tells an end from a failure.
    m_more = m_find.FindNextFileA() != FALSE;
    if (!m_more) m_endError = GetLastError();
    m_kind = CurrentKind();
    m_entry = Win32HeldEntry(m_open, m_find.GetFileName(), EntryPlace());
    return true;
}

EntryKind Win32Listing::CurrentKind() const
{
    if (m_find.IsDots()) return EntryKind::Dots;
    if (!IsValidWindowsName(m_find.GetFileName())) return EntryKind::Ignored;
    if (!m_find.IsDirectory()) return EntryKind::File;
    // A junction or any other folder reparse point is no folder of the tree.
    return m_find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link : EntryKind::Folder;
}

// Where the current entry must really lie.
CString Win32Listing::EntryPlace() const { return m_place.IsEmpty() ? CString() : m_place + m_find.GetFileName(); }

std::unique_ptr<FolderListing> Win32Listing::OpenSubfolder()
{
    HANDLE handle = OpenEntry(kListAccess, true);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!IsEntryItself(handle, true)) {
        CloseHandle(handle);
        return nullptr;
    }
    auto listing = std::make_unique<Win32Listing>(handle, m_host, m_walk);
    if (!listing->Open(GetFilePath(), EntryPlace())) {
        m_lastError = listing->LastError();
        return nullptr;
    }
    return listing;
}

// The current entry, opened relative to the folder's handle.
HANDLE Win32Listing::OpenEntry(ACCESS_MASK access, bool folder)
{
    HANDLE handle = m_entry.Open(access, folder);
    if (handle == INVALID_HANDLE_VALUE) m_lastError = m_entry.LastError();
    return handle;
}

// Whether `handle`, opened relative to the folder, has the current entry
// itself open (Win32HeldEntry::IsItself).
bool Win32Listing::IsEntryItself(HANDLE handle, bool folder)
{
    return m_entry.IsItself(handle, folder) || Fail(m_entry.LastError());
}

// The current entry's Linux name in the folder, looked up relative to it.
bool Win32Listing::LinuxName(std::string& name) { return m_entry.LinuxName(name); }

bool Win32Listing::IsEntryInPlace()
{
    // An entry that cannot be looked at cannot be deleted either: it is
    // logged and fails like a file that went since the listing.
    if (m_host) {
        std::string name;
        HostEntry entry;
        return !LinuxName(name) || m_host->EntryAt(m_descriptor, name, entry) != 0 || !entry.IsLink();
    }
    if (m_place.IsEmpty()) return false;
    HANDLE handle = OpenEntry(FILE_READ_ATTRIBUTES, false);
    if (handle == INVALID_HANDLE_VALUE) return true;
    CString final = FinalPathOf(handle);
    CloseHandle(handle);
    return final.IsEmpty() || SamePath(final, EntryPlace());
}

// Through the current entry, as a held entry of it would delete it.
bool Win32Listing::DeleteEntry(bool folder) { return m_entry.Delete(folder) || Fail(m_entry.LastError()); }

// From the listing itself: no call is made for them.
bool Win32Listing::ReadEntryInfo(EntryInfo& info)
{
    FILETIME written;
    m_find.GetLastWriteTime(&written);
    info.bytes = m_find.GetLength();
    info.modified = UnixSeconds(written);
    return true;
}

// The shell moves whatever the path names when it gets to it: under Wine
// its trash code turns the path into a Linux path and renames that
// (dlls/shell32/trash.c), so a folder of the path swapped for a link at
// that moment sends what the link leads to into the trash. No program can
// prevent that through the shell; the entry is shown to be where its path
// leads right before, is looked for after, and once a path of the walk has
// led elsewhere nothing more of the walk is handed to the shell.
bool Win32Listing::TrashEntry()
{
    if (m_walk->pathLedElsewhere)
        return Fail("a path of this run has led elsewhere, so nothing more goes to the Recycle Bin by its path");
    HostEntry entry;
    if (m_host ? !IsTrashablePath(entry) : !IsTrashableInPlace()) return false;
    RecycleResult result = MoveToRecycleBin(GetFilePath());
    if (result.reportedMoved && m_host && ShellMovedAnother(entry)) {
        PathLedElsewhere();
        return Fail("it is still where it was");
    }
    if (!result.moved) {
        m_lastError = result.reason.IsEmpty() ? SystemMessage(result.systemError) : result.reason;
        return false;
    }
    return true;
}

// The shell reports what its path led to, and the entry itself is still
// there: unless Linux would not let it move (it or its folder immutable
// or append-only, or the folder not writable, which Wine's trash may
// report moved), the path led to another entry when the shell moved.
bool Win32Listing::ShellMovedAnother(const HostEntry& entry)
{
    std::string name;
    HostEntry now, folder;
    if (!LinuxName(name) || m_host->EntryAt(m_descriptor, name, now) != 0 || !now.SameAs(entry)) return false;
    return !now.unchangeable && m_host->EntryOf(m_folder, folder) == 0 && !folder.unchangeable && folder.IsWritable();
}

// Right before, the path must lead to the entry itself, as Linux sees it
// relative to the folder: a real file or folder, no link.
bool Win32Listing::IsTrashablePath(HostEntry& entry)
{
    std::string name;
    if (!LinuxName(name)) return Fail(kNotInPlace);
    int error = m_host->EntryAt(m_descriptor, name, entry);
    if (error != 0) return FailWith(WineHost::Win32Error(error));
    if (entry.IsLink() || entry.IsFolder() != (m_kind == EntryKind::Folder)) return Fail(kNotInPlace);
    HANDLE handle = OpenByPath(GetFilePath(), FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
    HostEntry byPath;
    bool same = m_host->EntryOf(handle, byPath) == 0 && byPath.SameAs(entry);
    CloseHandle(handle);
    return same || PathLedElsewhere();
}

// Elsewhere: the entry, opened relative to the folder, is the entry
// itself (under Wine a link to a file resolves to its target, and is left
// alone), and its path leads to it.
bool Win32Listing::IsTrashableInPlace()
{
    if (m_place.IsEmpty()) return Fail(kNotInPlace);
    const bool folder = m_kind == EntryKind::Folder;
    HANDLE handle = OpenEntry(FILE_READ_ATTRIBUTES, folder);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool itself = IsEntryItself(handle, folder);
    BY_HANDLE_FILE_INFORMATION identity, byPath;
    itself = itself && IdentityOf(handle, identity);
    CloseHandle(handle);
    if (!itself) return false;
    handle = OpenByPath(GetFilePath(), FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(GetLastError());
    bool same = IdentityOf(handle, byPath) && SameIdentity(identity, byPath);
    CloseHandle(handle);
    return same || PathLedElsewhere();
}

bool Win32Listing::IsFileSystemRoot() const { return IsFileSystemRootFolder(m_folder, m_host); }

// The entry's path leads to another entry than the entry itself.
bool Win32Listing::PathLedElsewhere()
{
    m_walk->pathLedElsewhere = true;
    return Fail(kNotInPlace);
}

bool Win32Listing::Fail(const CString& reason)
{
    m_lastError = reason;
    return false;
}

bool Win32Listing::FailWith(DWORD error) { return Fail(SystemMessage(error)); }

// The folder's own handle, duplicated, held by the second listing; its
// names come by the same pattern as this listing's.
std::unique_ptr<FolderListing> Win32Listing::ListAgain()
{
    HANDLE process = GetCurrentProcess();
    HANDLE copy = nullptr;
    if (!DuplicateHandle(process, m_folder, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        FailWith(GetLastError());
        return nullptr;
    }
    auto listing = std::make_unique<Win32Listing>(copy, m_host, m_walk);
    if (!listing->Open(m_path, m_place)) {
        m_lastError = listing->LastError();
        return nullptr;
    }
    return listing;
}

// As a deletion would open it, relative to the folder: refused for sharing.
bool Win32Listing::IsEntryHeldOpen()
{
    DWORD error = 0;
    HANDLE handle = NtCalls::OpenRelative(m_folder, m_find.GetFileName(), DELETE | FILE_READ_ATTRIBUTES,
                                          FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (handle == INVALID_HANDLE_VALUE) return error == ERROR_SHARING_VIOLATION;
    CloseHandle(handle);
    return false;
}

// Opened relative to the folder's handle, a reparse point itself; a name
// that would read as a path is none of the folder's.
bool Win32Listing::HoldsFile(const CString& name)
{
    if (!IsValidWindowsName(name)) return false;
    DWORD error = 0;
    HANDLE handle = NtCalls::OpenRelative(m_folder, name, FILE_READ_ATTRIBUTES,
                                          FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The entry opened relative to the folder's handle, a reparse point
// itself; asked only when the run has files of its own to keep.
bool Win32Listing::IsEntryAnyOf(const std::vector<FileIdentity>& files)
{
    if (files.empty()) return false;
    DWORD error = 0;
    HANDLE handle = NtCalls::OpenRelative(m_folder, m_find.GetFileName(), FILE_READ_ATTRIBUTES,
                                          FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION identity;
    const bool known = IdentityOf(handle, identity);
    CloseHandle(handle);
    if (!known) return false;
    const FileIdentity entry = IdentityFields(identity);
    for (const FileIdentity& file : files)
        if (file.volume == entry.volume && file.file == entry.file) return true;
    return false;
}

// Opened relative to the folder's handle and checked to be the entry
// itself, as a deletion is: a link to a file elsewhere is not read.
bool Win32Listing::ReadEntryText(std::string& text, std::size_t most)
{
    HANDLE handle = OpenEntry(FILE_READ_DATA | FILE_READ_ATTRIBUTES, false);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool read = IsEntryItself(handle, false) && GetFileType(handle) == FILE_TYPE_DISK;
    text.clear();
    char buffer[4096];
    while (read && text.size() < most) {
        DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, most - text.size()));
        DWORD got = 0;
        if (!ReadFile(handle, buffer, wanted, &got, nullptr)) read = false;
        if (!read || got == 0) break;
        text.append(buffer, got);
    }
    CloseHandle(handle);
    return read;
}
