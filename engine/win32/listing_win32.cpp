#include "listing_win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "../../framework/code_page.h"
#include "handle_facts_win32.h"
#include "nt_calls_win32.h"
#include "recycle_bin_win32.h"
#include "root_check_win32.h"
#include "windows_name_win32.h"

namespace {

const ACCESS_MASK kListAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// Whether `path` names a file: asked only once it could not be listed,
// whose open of "file\" tells that only as a bad name or path.
bool IsPlainFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The absolute form of the folder that `path` names, with one '\' at its
// end, as a listing of "path\*.*" would list it: so "C:" is the root of C:,
// not the current folder on C:. A path in the form "\\?\..." is already
// the system's own and names literally what it says: made again, "p." would
// become its sibling "p". Empty when the system cannot make one.
std::wstring FullFolderPath(std::wstring path)
{
    if (path.empty() || path.back() != L'\\') path += L'\\';
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    const std::wstring full = FullPathWide(path + L"*.*");
    std::size_t cut = full.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : full.substr(0, cut + 1);
}

bool IsDots(const FullDirectoryEntry& entry)
{
    const std::size_t length = entry.fileNameLength / sizeof(wchar_t);
    return (entry.fileAttributes & FILE_ATTRIBUTE_DIRECTORY) && entry.fileName[0] == L'.' &&
           (length == 1 || (length == 2 && entry.fileName[1] == L'.'));
}

// Under Wine on Linux, U+FFFD stands for bytes of a Linux name that are
// not UTF-8: names that differ only there list alike, and opening one by
// its listed name reaches whichever Wine finds first, another each time.
// No call can name such an entry itself.
bool StandsForUnknownBytes(const FullDirectoryEntry& entry)
{
    const wchar_t* end = entry.fileName + entry.fileNameLength / sizeof(wchar_t);
    return std::find(entry.fileName, end, L'\uFFFD') != end;
}

}  // namespace

Win32WalkState::Win32WalkState(PathBytes bytes)
    : pathBytes(bytes), codePage(bytes == PathBytes::Utf8 ? CP_UTF8 : FileApiCodePage())
{
}

std::unique_ptr<Win32Listing> Win32Listing::OpenTop(const CString& path, const WineHost* host, PathBytes bytes,
                                                    CString* error)
{
    auto walk = std::make_shared<Win32WalkState>(bytes);
    std::wstring wide, full;
    std::string prefix;
    if (!WideFromBytes(path, static_cast<std::size_t>(path.GetLength()), walk->codePage, wide) ||
        (full = FullFolderPath(wide)).empty() || !BytesFromWide(full.data(), full.size(), walk->codePage, prefix)) {
        if (error) *error = SystemMessage(ERROR_INVALID_NAME);
        return nullptr;
    }
    // Followed wherever it leads, as the user gave it; past MAX_PATH in
    // the form that takes any length.
    const std::wstring folder = LongPathForm(full);
    HANDLE handle = CreateFileW(folder.c_str(), kListAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        if (error)
            *error = SystemMessage(IsPlainFile(LongPathForm(full.substr(0, full.size() - 1))) ? ERROR_DIRECTORY
                                                                                              : reason);
        return nullptr;
    }
    auto listing = std::make_unique<Win32Listing>(handle, host, walk);
    std::wstring place = FinalPathWide(handle);
    if (!place.empty() && place.back() != L'\\') place += L'\\';
    if (!listing->Open(CString(std::move(prefix)), place)) {
        if (error) *error = listing->LastError();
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
      m_entry(m_open, std::wstring())
{
}

Win32Listing::~Win32Listing() = default;

bool Win32Listing::Open(const CString& prefix, const std::wstring& place)
{
    m_prefix = prefix;
    m_open->place = place;
    if (m_host && m_descriptor < 0) return Fail("Wine gives no descriptor of it");
    // The dialog lists as it always has, through a "*.*" pattern of at
    // most MAX_PATH characters: a folder deeper than that it cannot list.
    const std::size_t kPattern = 3;  // "*.*"
    if (m_walk->pathBytes == PathBytes::SystemCodePage && prefix.str().size() + kPattern >= MAX_PATH)
        return FailWith(ERROR_FILENAME_EXCED_RANGE);
    DWORD error = ERROR_SUCCESS;
    // A read that fails part way still gives the entries read before it;
    // the listing then ends as broken (ListingBroken).
    if (!m_snapshot.Read(m_folder, error)) {
        m_endError = error;
        if (m_snapshot.Empty()) return FailWith(error);
    }
    return true;
}

bool Win32Listing::FindNextEntry()
{
    m_current = m_snapshot.Next();
    if (m_current == nullptr) {
        m_broken = m_endError != ERROR_SUCCESS;
        if (m_broken) m_lastError = SystemMessage(m_endError);
        return false;
    }
    const std::size_t length = m_current->fileNameLength / sizeof(wchar_t);
    std::string name;
    const bool spelled = BytesFromWide(m_current->fileName, length, m_walk->codePage, name);
    m_name = CString(std::move(name));
    m_kind = CurrentKind(spelled);
    m_entry = Win32HeldEntry(m_open, std::wstring(m_current->fileName, length));
    return true;
}

// In UTF-8 every name is spelled, and one that no call can take as one
// name is named to the user (Unusable). The ANSI code page of the dialog
// passes over what it cannot spell exactly and whatever a path cannot
// reach, as the dialog always has.
EntryKind Win32Listing::CurrentKind(bool spelled) const
{
    if (IsDots(*m_current)) return EntryKind::Dots;
    if (m_walk->pathBytes == PathBytes::Utf8) {
        if (!spelled || !IsUsableWindowsName(m_current->fileName, m_current->fileNameLength / sizeof(wchar_t)) ||
            (m_host && StandsForUnknownBytes(*m_current)))
            return EntryKind::Unusable;
    } else if (!spelled || !IsValidWindowsName(m_name)) {
        return EntryKind::Ignored;
    }
    if (!(m_current->fileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return EntryKind::File;
    // A junction or any other folder reparse point is no folder of the tree.
    return (m_current->fileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link : EntryKind::Folder;
}

// Where the current entry must really lie; empty when unknown.
std::wstring Win32Listing::EntryPlace() const
{
    const std::wstring& place = m_open->place;
    return place.empty() ? std::wstring() : place + m_entry.Name();
}

// The current entry's path in UTF-16, as shown (empty when it has none);
// in the form that takes any length with `anyLength`.
std::wstring Win32Listing::WideFilePath(bool anyLength) const
{
    std::wstring wide;
    const CString path = GetFilePath();
    if (!WideFromBytes(path, static_cast<std::size_t>(path.GetLength()), m_walk->codePage, wide)) return std::wstring();
    return anyLength ? LongPathForm(wide) : wide;
}

std::unique_ptr<FolderListing> Win32Listing::OpenSubfolder()
{
    HANDLE handle = OpenEntry(kListAccess, true);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!IsEntryItself(handle, true)) {
        CloseHandle(handle);
        return nullptr;
    }
    auto listing = std::make_unique<Win32Listing>(handle, m_host, m_walk);
    listing->m_pathReadsAsNames = m_pathReadsAsNames && IsValidWindowsName(m_name);
    const std::wstring place = EntryPlace();
    if (!listing->Open(GetFilePath() + "\\", place.empty() ? place : place + L'\\')) {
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
    if (m_open->place.empty()) return false;
    HANDLE handle = OpenEntry(FILE_READ_ATTRIBUTES, false);
    if (handle == INVALID_HANDLE_VALUE) return true;
    const std::wstring final = FinalPathWide(handle);
    CloseHandle(handle);
    return final.empty() || SamePath(final, EntryPlace());
}

// Through the current entry, as a held entry of it would delete it.
bool Win32Listing::DeleteEntry(bool folder) { return m_entry.Delete(folder) || Fail(m_entry.LastError()); }

// A file's or a folder's from the entry itself, opened relative to the
// folder and shown to be the entry (what a deletion would open): the age
// limit judges what goes, whatever a listing said. A link's, which is
// never opened, from the held folder's own listing.
bool Win32Listing::ReadEntryInfo(EntryInfo& info)
{
    if (m_kind == EntryKind::Link) {
        info.bytes = static_cast<std::uint64_t>(m_current->endOfFile.QuadPart);
        info.modified = UnixSeconds(static_cast<std::uint64_t>(m_current->lastWriteTime.QuadPart));
        return true;
    }
    if (m_kind != EntryKind::File && m_kind != EntryKind::Folder) return Fail(kUnusableName);
    return m_entry.ReadInfo(info, m_kind == EntryKind::Folder) || Fail(m_entry.LastError());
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
    // Known before any path is tried: a device name, or a trailing dot or
    // blank, which a path reads as the device or the sibling. No sign of a
    // swap, so the rest of the run still goes to the Recycle Bin.
    if (!m_pathReadsAsNames || !IsValidWindowsName(m_name))
        return Fail("its path reads as another name or a device on Windows, and the Recycle Bin takes only paths");
    HostEntry entry;
    if (m_host ? !IsTrashablePath(entry) : !IsTrashableInPlace()) return false;
    RecycleResult result = MoveToRecycleBin(WideFilePath(false));
    if (result.reportedMoved && m_host && ShellMovedAnother(entry)) {
        PathLedElsewhere();
        return Fail("it is still where it was");
    }
    // Under Wine a path finds a name in any letter case: once "Debug" went,
    // the shell's look at its path finds a "debug" beside it. Linux tells
    // whether the entry itself is gone from its folder.
    if (result.reportedMoved && !result.moved && m_host && IsGoneFromFolder(entry)) result.moved = true;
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

// Whether the entry that was `entry` is no longer in the folder, as Linux
// sees it relative to the folder.
bool Win32Listing::IsGoneFromFolder(const HostEntry& entry)
{
    std::string name;
    HostEntry now;
    if (!LinuxName(name)) return false;
    const int error = m_host->EntryAt(m_descriptor, name, now);
    const int kNoEntry = 2;  // ENOENT
    return error == kNoEntry || (error == 0 && !now.SameAs(entry));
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
    // Wine's trash keeps NAME in "files" and its record as NAME.trashinfo,
    // or NAME-XXXXXXXX.trashinfo beside one of that name already there; a
    // longer Linux name than 255 bytes allow for that is reported moved and
    // stays, which would read as a path that led elsewhere.
    const std::size_t kLongestTrashedName = 255 - std::strlen("-XXXXXXXX.trashinfo");
    if (name.size() > kLongestTrashedName) return Fail("its name is too long for the Recycle Bin");
    HANDLE handle = OpenByPath(WideFilePath(true), FILE_READ_ATTRIBUTES);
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
    if (m_open->place.empty()) return Fail(kNotInPlace);
    const bool folder = m_kind == EntryKind::Folder;
    HANDLE handle = OpenEntry(FILE_READ_ATTRIBUTES, folder);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool itself = IsEntryItself(handle, folder);
    BY_HANDLE_FILE_INFORMATION identity, byPath;
    itself = itself && IdentityOf(handle, identity);
    CloseHandle(handle);
    if (!itself) return false;
    handle = OpenByPath(WideFilePath(true), FILE_READ_ATTRIBUTES);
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
// entries are read anew through it.
std::unique_ptr<FolderListing> Win32Listing::ListAgain()
{
    HANDLE process = GetCurrentProcess();
    HANDLE copy = nullptr;
    if (!DuplicateHandle(process, m_folder, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        FailWith(GetLastError());
        return nullptr;
    }
    auto listing = std::make_unique<Win32Listing>(copy, m_host, m_walk);
    listing->m_pathReadsAsNames = m_pathReadsAsNames;
    if (!listing->Open(m_prefix, m_open->place)) {
        m_lastError = listing->LastError();
        return nullptr;
    }
    return listing;
}

// As a deletion would open it, relative to the folder: refused for sharing.
bool Win32Listing::IsEntryHeldOpen()
{
    DWORD error = 0;
    HANDLE handle = NtCalls::OpenRelative(m_folder, m_entry.Name(), DELETE | FILE_READ_ATTRIBUTES,
                                          FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (handle == INVALID_HANDLE_VALUE) return error == ERROR_SHARING_VIOLATION;
    CloseHandle(handle);
    return false;
}

// Opened relative to the folder's handle, a reparse point itself; a name
// that would read as a path is none of the folder's.
bool Win32Listing::HoldsFile(const CString& name)
{
    std::wstring wide;
    if (!WideFromBytes(name, static_cast<std::size_t>(name.GetLength()), m_walk->codePage, wide) ||
        !IsUsableWindowsName(wide.data(), wide.size()))
        return false;
    DWORD error = 0;
    HANDLE handle = NtCalls::OpenRelative(m_folder, wide, FILE_READ_ATTRIBUTES,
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
    HANDLE handle = NtCalls::OpenRelative(m_folder, m_entry.Name(), FILE_READ_ATTRIBUTES,
                                          FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, error);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FileIdentity entry;
    const bool known = FileIdentityOf(handle, entry);
    CloseHandle(handle);
    if (!known) return false;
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
