#include "win32_services.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <mbstring.h>
#include <string>
#include <vector>

#include "file_find.h"
#include "win32_recycle_bin.h"

namespace {

// Opens `path` itself, without following a final reparse point, sharing
// everything so that no other program is disturbed.
HANDLE OpenEntry(const CString& path, DWORD access, DWORD flags)
{
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
}

// The path the system resolves an open handle to, however long, in the
// code page of the ANSI file calls; empty on failure. Asked in its wide
// form: the ANSI form asks that twice under Wine (once for the length),
// and this is asked twice for every entry acted on.
CString FinalPathOf(HANDLE handle)
{
    const DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    wchar_t first[MAX_PATH];
    std::vector<wchar_t> longer;
    const wchar_t* wide = first;
    DWORD length = GetFinalPathNameByHandleW(handle, first, MAX_PATH, kFlags);
    while (length >= MAX_PATH && length >= longer.size()) {
        longer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, longer.data(), static_cast<DWORD>(longer.size()), kFlags);
        wide = longer.data();
    }
    if (length == 0) return CString();
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int count = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(codePage, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return CString();
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, wide, count, &narrow[0], bytes, nullptr, nullptr);
    return CString(narrow.data(), narrow.size());
}

// Where `path` really leads, without following a final reparse point.
CString FinalPathOf(const CString& path)
{
    HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return CString();
    CString final = FinalPathOf(handle);
    CloseHandle(handle);
    return final;
}

// Two known paths that name the same place; an unknown one matches nothing.
bool SamePath(const CString& a, const CString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() &&
           _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<const char*>(a)),
                    reinterpret_cast<const unsigned char*>(static_cast<const char*>(b))) == 0;
}

// A real folder right now: not gone, not a file, not replaced by a link
// since it was listed.
bool IsPlainFolder(const CString& path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Marks what `handle` was opened on for deletion at its close. Refused,
// as DeleteFileA and RemoveDirectoryA would refuse, for a read-only file
// or a folder that is not empty.
bool DeleteOnClose(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The system's own text for an error code, without its line end.
CString SystemMessage(DWORD error)
{
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CString message;
    if (length == 0 || text == nullptr) {
        message.Format("error %lu", static_cast<unsigned long>(error));
    } else {
        while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
            --length;
        message = CString(text, length);
    }
    if (text != nullptr) LocalFree(text);
    return message;
}

// FILETIME counts 100 ns steps since 1601; the engine counts seconds since 1970.
std::int64_t UnixSeconds(const FILETIME& time)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const std::int64_t kFrom1601To1970 = 11644473600LL;
    return static_cast<std::int64_t>(ticks / 10000000ULL) - kFrom1601To1970;
}

CString SearchPattern(const CString& folder)
{
    CString pattern = folder;
    if (pattern.Right(1) != "\\") pattern += '\\';
    return pattern + "*.*";
}

// Every entry is acted on only where its listing found it. The listing
// knows where its folder really lies: for the top folder, wherever the
// path the user gave leads; for a subfolder, its parent's place, '\', and
// its name. An entry whose handle resolves anywhere else has been swapped
// for a link, or is one (under Wine a link to a file lists as a plain
// file and DeleteFileA deletes its target), and is left alone. On Windows
// itself a link opened without following it resolves to its own place
// and is deleted as a link.
class Win32Listing : public FolderListing {
public:
    // `place` is the folder's final path; empty when it is not known, and
    // then nothing in the folder is acted on.
    bool Open(const CString& folder, const CString& place)
    {
        m_place = place;
        if (!m_place.IsEmpty() && m_place.Right(1) != "\\") m_place += '\\';
        m_more = m_find.FindFile(SearchPattern(folder)) != FALSE;
        return m_more;
    }

    bool FindNextEntry() override
    {
        if (!m_more) return false;
        m_more = m_find.FindNextFileA() != FALSE;
        m_kind = CurrentKind();
        return true;
    }

    EntryKind Kind() const override { return m_kind; }
    CString GetFilePath() const override { return m_find.GetFilePath(); }

    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        CString path = GetFilePath();
        if (!IsPlainFolder(path) || !SamePath(FinalPathOf(path), EntryPlace())) return nullptr;
        auto listing = std::make_unique<Win32Listing>();
        if (!listing->Open(path, EntryPlace())) return nullptr;
        return listing;
    }

    bool IsEntryInPlace() override
    {
        if (m_place.IsEmpty()) return false;
        // An entry that cannot be opened cannot be deleted either, since the
        // deletion opens it the same way: it is logged and fails like a file
        // that went since the listing, or one whose path is too long.
        HANDLE handle = OpenEntry(GetFilePath(), FILE_READ_ATTRIBUTES, 0);
        if (handle == INVALID_HANDLE_VALUE) return true;
        bool inPlace = SamePath(FinalPathOf(handle), EntryPlace());
        CloseHandle(handle);
        return inPlace;
    }

    // Checked again on the very handle that deletes: the entry may have been
    // swapped for a link since IsEntryInPlace, while its line was logged.
    // The check's handle is not kept for this: under Wine a handle's final
    // path is the name it was opened by, so only a fresh open shows a swap.
    bool DeleteEntryFile() override { return DeleteInPlace(0); }

    // RemoveDirectoryA on a link to an empty folder removes the target
    // under Wine, so the folder is looked at again just before, and its
    // handle must resolve to where it was listed.
    bool RemoveEntryFolder() override
    {
        if (!IsPlainFolder(GetFilePath())) {
            m_lastError = "it is no longer a folder";
            return false;
        }
        return DeleteInPlace(FILE_FLAG_BACKUP_SEMANTICS);
    }

    // From the listing itself: no call is made for them.
    bool ReadEntryInfo(EntryInfo& info) override
    {
        FILETIME written;
        m_find.GetLastWriteTime(&written);
        info.bytes = m_find.GetLength();
        info.modified = UnixSeconds(written);
        return true;
    }

    // The shell moves whatever the path names when it is asked, so the
    // entry must first be shown to be where the listing found it (under
    // Wine a link to a file resolves to its target, and is left alone).
    // The shell then moves the name itself, never a link's target, and
    // whatever the bin cannot take stays (win32_recycle_bin.cpp).
    bool TrashEntry() override
    {
        if (!IsTrashableInPlace()) return false;
        RecycleResult result = MoveToRecycleBin(GetFilePath());
        if (!result.moved)
            m_lastError = result.reason.IsEmpty() ? SystemMessage(result.systemError) : result.reason;
        return result.moved;
    }

    CString LastError() const override { return m_lastError; }

private:
    EntryKind CurrentKind() const
    {
        if (m_find.IsDots()) return EntryKind::Dots;
        if (!IsValidWindowsName(m_find.GetFileName())) return EntryKind::Ignored;
        if (!m_find.IsDirectory()) return EntryKind::File;
        // A junction or any other folder reparse point is no folder of the tree.
        return m_find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link : EntryKind::Folder;
    }

    // A file that opens, without following a link, where it was listed; a
    // folder that is still a real folder, where it was listed.
    bool IsTrashableInPlace()
    {
        CString path = GetFilePath();
        bool inPlace = false;
        if (m_place.IsEmpty()) {
            inPlace = false;
        } else if (m_kind == EntryKind::Folder) {
            inPlace = IsPlainFolder(path) && SamePath(FinalPathOf(path), EntryPlace());
        } else if (m_kind == EntryKind::File) {
            HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, 0);
            if (handle == INVALID_HANDLE_VALUE) {
                m_lastError = SystemMessage(GetLastError());
                return false;
            }
            inPlace = SamePath(FinalPathOf(handle), EntryPlace());
            CloseHandle(handle);
        }
        if (!inPlace) m_lastError = "it is no longer where the listing found it";
        return inPlace;
    }

    // Where the current entry must really lie.
    CString EntryPlace() const { return m_place.IsEmpty() ? CString() : m_place + m_find.GetFileName(); }

    bool DeleteInPlace(DWORD flags)
    {
        HANDLE handle = OpenEntry(GetFilePath(), DELETE | FILE_READ_ATTRIBUTES, flags);
        if (handle == INVALID_HANDLE_VALUE) {
            m_lastError = SystemMessage(GetLastError());
            return false;
        }
        bool inPlace = SamePath(FinalPathOf(handle), EntryPlace());
        bool deleted = inPlace && DeleteOnClose(handle);
        if (!inPlace)
            m_lastError = "it is no longer where the listing found it";
        else if (!deleted)
            m_lastError = SystemMessage(GetLastError());
        CloseHandle(handle);
        return deleted;
    }

    CFileFind m_find;
    bool m_more = false;
    EntryKind m_kind = EntryKind::Dots;
    CString m_place;  // the folder's final path with a trailing '\'
    CString m_lastError;
};

// Win32 reads these names as devices whatever follows a dot or a ':' and
// whatever blanks end them: "aux.obj" is the first serial port, and Wine
// maps COMn to a Linux file, which DeleteFileA on "...\com1.obj" unlinks.
bool IsDeviceName(const char* name)
{
    std::size_t length = std::strcspn(name, ".:");
    while (length > 0 && name[length - 1] == ' ') --length;
    std::string base(name, length);
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    if (length != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
    unsigned char digit = static_cast<unsigned char>(base[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;  // 0-9, ¹ ² ³
}

}  // namespace

bool IsValidWindowsName(const char* name)
{
    if (*name == '\0') return false;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        if (*c < 0x20 || std::strchr("\\/:*?\"<>|", *c) != nullptr) return false;
    char last = name[std::strlen(name) - 1];
    return last != '.' && last != ' ' && !IsDeviceName(name);
}

std::unique_ptr<FolderListing> Win32FileSystem::OpenFolder(const CString& path)
{
    // The top folder is taken as the user gave it, a link included.
    auto listing = std::make_unique<Win32Listing>();
    if (!listing->Open(path, FinalPathOf(path))) return nullptr;
    return listing;
}
