#include "file.h"

#include <windows.h>

namespace {
int CauseOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: return CFileException::accessDenied;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return CFileException::diskFull;
    default: return CFileException::generic;
    }
}

// The system's own description of an error code, without the trailing line end.
CString DescribeError(DWORD error)
{
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CString description;
    if (length > 0 && text != nullptr) {
        while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
            --length;
        description = CString(text, length);
    } else {
        description.Format("system error %lu", static_cast<unsigned long>(error));
    }
    if (text != nullptr) LocalFree(text);
    return description;
}
}  // namespace

void CFileException::ThrowOsError(const CString& fileName)
{
    DWORD error = GetLastError();
    throw CFileException(CauseOf(error), static_cast<long>(error), fileName, DescribeError(error));
}

CFile::CFile(const char* fileName, UINT openFlags) : m_strFileName(fileName)
{
    DWORD disposition = (openFlags & modeCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
    // No sharing: the log is written for exclusive use.
    HANDLE file = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
