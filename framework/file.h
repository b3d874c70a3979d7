// CFile and CFileException: an unbuffered file opened for writing, and the
// error it raises.
// Departs from the classes it imitates: only create-and-write is offered,
// with one flag of our own (modeRegularOnly); exceptions are thrown by
// value (catch `const CFileException&`), never as heap pointers; the
// system's reason is kept as text with the error code.
#pragma once

#include "afx_types.h"
#include "cstring.h"

class CFileException {
public:
    enum Cause { none = 0, generic = 1, fileNotFound = 2, accessDenied = 5, diskFull = 14 };

    // The class's own members, in the order they are declared.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    CFileException(int cause, long osError, const CString& fileName, const CString& reason)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName), m_strReason(reason)
    {
    }

    int m_cause;
    long m_lOsError;  // errno, or GetLastError() on Windows
    CString m_strFileName;
    CString m_strReason;  // the system's own description of m_lOsError

    // "<file>: <reason>", the form both front ends report.
    CString GetErrorMessage() const;

    // Raises the exception for the calling thread's last system error.
    [[noreturn]] static void ThrowOsError(const CString& fileName);
    // Raises it for a file refused for what it is (a link, a pipe...),
    // `reason` saying what.
    [[noreturn]] static void ThrowRefusal(const CString& fileName, const CString& reason);
};

class CFile {
public:
    enum OpenFlags : UINT { modeWrite = 0x0001, modeCreate = 0x1000, modeRegularOnly = 0x80000000 };

    CFile() = default;
    // Opens or raises CFileException. Only modeCreate | modeWrite is supported:
    // create, or truncate to length zero, for exclusive writing.
    // With modeRegularOnly the name must be, or become, a regular file of
    // its own: a link is never followed (its target could be any file, or
    // not exist yet and be made), and a pipe or device is never opened for
    // good (a pipe blocks without a reader, a device swallows the bytes).
    // Anything else is refused before a byte of it is changed.
    CFile(const char* fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Writes all `count` bytes or raises; a short write is an error.
    virtual void Write(const void* buffer, UINT count);
    // Closes the file, raising if the system reports a failure at the close.
    virtual void Close();
    // Closes without raising; used when an error is already on its way.
    void Abort();

    const CString& GetFileName() const { return m_strFileName; }

private:
    CString m_strFileName;
#ifdef _WIN32
    void* m_hFile = nullptr;  // a HANDLE, kept opaque so no <windows.h> leaks out
#else
    int m_fd = -1;
#endif
};
