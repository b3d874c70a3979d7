#include "win32_services.h"

#include <windows.h>

#include <cstring>
#include <mbstring.h>
#include <vector>

#include "file_find.h"

namespace {

// The path the system resolves an open handle to, however long; empty on failure.
CString FinalPathOf(HANDLE handle)
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetFinalPathNameByHandleA(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return CString();
        if (length < buffer.size()) return CString(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// Where `path` really leads, without following a final reparse point.
CString FinalPathOf(const CString& path)
{
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return CString();
    CString final = FinalPathOf(handle);
    CloseHandle(handle);
    return final;
}

bool SamePath(const CString& a, const CString& b)
{
    return _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<const char*>(a)),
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

CString SearchPattern(const CString& folder)
{
    CString pattern = folder;
    if (pattern.Right(1) != "\\") pattern += '\\';
    return pattern + "*.*";
}

class Win32Listing : public FolderListing {
public:
    bool Open(const CString& folder)
    {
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
        if (!IsPlainFolder(path)) return nullptr;
        auto listing = std::make_unique<Win32Listing>();
        if (!listing->Open(path)) return nullptr;
        return listing;
    }

    // Under Wine a link to a file lists as a plain file and DeleteFileA
    // deletes its target. Its handle's final path then lies elsewhere than
    // this folder's; on Windows itself a link opened without following it
    // resolves to its own place and is deleted as a link.
    bool IsEntryInPlace() override
    {
        if (m_folderFinal.IsEmpty()) {
            m_folderFinal = FinalPathOf(m_find.GetRoot());
            if (m_folderFinal.IsEmpty()) return false;
            if (m_folderFinal.Right(1) != "\\") m_folderFinal += '\\';
        }
        CString entryFinal = FinalPathOf(GetFilePath());
        return !entryFinal.IsEmpty() && SamePath(entryFinal, m_folderFinal + m_find.GetFileName());
    }

    bool DeleteEntryFile() override { return DeleteFileA(GetFilePath()) != FALSE; }

    // RemoveDirectoryA on a link to an empty folder removes the target
    // under Wine, so the folder is looked at again just before.
    bool RemoveEntryFolder() override
    {
        CString path = GetFilePath();
        return IsPlainFolder(path) && RemoveDirectoryA(path) != FALSE;
    }

private:
    EntryKind CurrentKind() const
    {
        if (m_find.IsDots()) return EntryKind::Dots;
        if (!IsValidWindowsName(m_find.GetFileName())) return EntryKind::Ignored;
        if (!m_find.IsDirectory()) return EntryKind::File;
        // A junction or any other folder reparse point is no folder of the tree.
        return m_find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Ignored : EntryKind::Folder;
    }

    CFileFind m_find;
    bool m_more = false;
    EntryKind m_kind = EntryKind::Dots;
    CString m_folderFinal;  // this folder's final path with a trailing '\', once needed
};

}  // namespace

bool IsValidWindowsName(const char* name)
{
    if (*name == '\0') return false;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        if (*c < 0x20 || std::strchr("\\/:*?\"<>|", *c) != nullptr) return false;
    char last = name[std::strlen(name) - 1];
    return last != '.' && last != ' ';
}

std::unique_ptr<FolderListing> Win32FileSystem::OpenFolder(const CString& path)
{
    auto listing = std::make_unique<Win32Listing>();
    if (!listing->Open(path)) return nullptr;
    return listing;
}
