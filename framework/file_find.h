// CFileFind: steps through the entries that match a search pattern.
// Departs from the class it imitates: the next-entry member is spelled
// FindNextFileA, the name <windows.h> turns FindNextFile into in an ANSI
// build, so it reads the same with or without that header; full paths are
// built without any fixed-size buffer, so a long path is never cut short.
#pragma once

#include <windows.h>

#include "cstring.h"

class CFileFind {
public:
    CFileFind() = default;
    ~CFileFind() { Close(); }
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search; false when nothing matches or the folder cannot be
    // read (GetLastError() tells which).
    BOOL FindFile(const char* pattern);
    // Makes the next entry current; false when the now current entry is the last.
    BOOL FindNextFileA();
    void Close();

    BOOL IsDots() const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL MatchesMask(DWORD mask) const { return (m_current.dwFileAttributes & mask) != 0; }
    ULONGLONG GetLength() const
    {
        return (static_cast<ULONGLONG>(m_current.nFileSizeHigh) << 32) | m_current.nFileSizeLow;
    }
    BOOL GetLastWriteTime(FILETIME* time) const
    {
        *time = m_current.ftLastWriteTime;
        return TRUE;
    }
    CString GetFileName() const { return CString(m_current.cFileName); }
    // The searched folder's absolute path, one '\', the entry's name.
    CString GetFilePath() const { return m_strRoot + m_current.cFileName; }

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA m_current{};
    WIN32_FIND_DATAA m_next{};
    bool m_haveNext = false;
    CString m_strRoot;
};
