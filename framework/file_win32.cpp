#include "file.h"

#include "code_page.h"
#include "full_path.h"
#include "system_message.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {
int CauseOf(DWORD error)
{
    switch (error) {
    // clang-format off
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: return CFileException::accessDenied;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return CFileException::diskFull;
    // clang-format on
    default: return CFileException::generic;
    }
}

// Why the open `file` may not be the entry `fileName` itself but what a
// link of that name leads to; null when it is the entry. Under Wine a
// Linux link to a file opens as a plain file, with no attribute that
// tells, even with FILE_FLAG_OPEN_REPARSE_POINT; only its final path shows
// where it is. The folder is compared by its own final path, so a current
// folder reached through a link is no obstacle; the name without regard
// to case. Where the system cannot tell the final paths, the file is not
// taken on trust.
const char* PlaceRefusal(HANDLE file, const char* fileName)
{
    const char* const unknown = "where it leads cannot be told";
    std::string full = FullPathName(fileName).str();
    std::size_t slash = full.find_last_of('\\');
    if (slash == std::string::npos) return unknown;
    std::string folder = full.substr(0, slash + 1);
    HANDLE handle = CreateFileW(WidePath(folder.c_str()).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return unknown;
    std::wstring finalFolder = FinalPathWide(handle);
    CloseHandle(handle);
    std::wstring finalFile = FinalPathWide(file);
    const std::wstring name = WidePath(full.c_str() + slash + 1);
    if (finalFolder.empty() || finalFile.empty() || name.empty()) return unknown;
    if (finalFolder.back() != L'\\') finalFolder += L'\\';
    const bool itself = finalFile.size() > finalFolder.size() &&
                        finalFile.compare(0, finalFolder.size(), finalFolder) == 0 &&
                        CompareStringOrdinal(finalFile.c_str() + finalFolder.size(), -1, name.c_str(), -1, TRUE) ==
                            CSTR_EQUAL;
    return itself ? nullptr : "it is a link";
}

// Why the open `file` is no regular file of its own name; null when it is one.
const char* RefusalOf(HANDLE file, const char* fileName)
{
    DWORD type = GetFileType(file);
    if (type == FILE_TYPE_PIPE) return "it is a named pipe";
    if (type != FILE_TYPE_DISK) return "it is a device";
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return "it is not a regular file";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a link";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
    // A hard link is the same file under another name, perhaps outside the
    // tree: truncating it would empty both.
    if (info.nNumberOfLinks > 1) return "it has other names (hard links)";
    return PlaceRefusal(file, fileName);
}

// Opens `fileName` for writing only if it is, or is made as, a regular
// file of its own. FILE_FLAG_OPEN_REPARSE_POINT opens a Windows link
// itself; an existing name is opened as it is, and only a missing one is
// made, with CREATE_NEW, which fails on any name that exists, a dangling
// link included, so nothing is made at a link's target. Truncation waits
// until the handle is known to be the file itself.
HANDLE OpenRegularOnly(const CString& fileName, bool create)
{
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    const std::wstring wide = WidePath(fileName);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE && create && GetLastError() == ERROR_FILE_NOT_FOUND) {
        file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
        // Not there to open, yet there to make: under Wine a Linux link
        // that leads nowhere.
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            CFileException::ThrowRefusal(fileName, "it is a link that leads nowhere");
    }
    if (file == INVALID_HANDLE_VALUE) CFileException::ThrowOsError(fileName);
    if (const char* refusal = RefusalOf(file, fileName)) {
        CloseHandle(file);
        CFileException::ThrowRefusal(fileName, refusal);
    }
    if (create && !SetEndOfFile(file)) {
        DWORD error = GetLastError();
        CloseHandle(file);
        SetLastError(error);
        CFileException::ThrowOsError(fileName);
    }
    return file;
}
}  // namespace

void CFileException::ThrowOsError(const CString& fileName)
{
    DWORD error = GetLastError();
    throw CFileException(CauseOf(error), static_cast<long>(error), fileName, SystemMessage(error));
}

CFile::CFile(const char* fileName, UINT openFlags) : m_strFileName(fileName)
{
    if (openFlags & modeRegularOnly) {
        m_hFile = OpenRegularOnly(m_strFileName, (openFlags & modeCreate) != 0);
        return;
    }
    DWORD disposition = (openFlags & modeCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
    // No sharing: the log is written for exclusive use.
    HANDLE file = CreateFileW(WidePath(fileName).c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) CFileException::ThrowOsError(m_strFileName);
    m_hFile = file;
}

CFile::~CFile() { Abort(); }

void CFile::Write(const void* buffer, UINT count)
{
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(m_hFile), bytes, count, &written, nullptr))
            CFileException::ThrowOsError(m_strFileName);
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            CFileException::ThrowOsError(m_strFileName);
        }
        bytes += written;
        count -= written;
    }
}

void CFile::Close()
{
    if (m_hFile == nullptr) return;
    HANDLE file = static_cast<HANDLE>(m_hFile);
    m_hFile = nullptr;
    if (!CloseHandle(file)) CFileException::ThrowOsError(m_strFileName);
}

void CFile::Abort()
{
    if (m_hFile != nullptr) CloseHandle(static_cast<HANDLE>(m_hFile));
    m_hFile = nullptr;
}
