#include "file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int CauseOf(int error)
{
    switch (error) {
    // clang-format off
    case ENOENT: case ENOTDIR: return CFileException::fileNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: return CFileException::accessDenied;
    case ENOSPC: case EDQUOT: return CFileException::diskFull;
    // clang-format on
    default: return CFileException::generic;
    }
}
// What a name refused by modeRegularOnly is, as the refusal says it.
const char* WhatItIs(mode_t mode)
{
    if (S_ISLNK(mode)) return "it is a symbolic link";
    if (S_ISFIFO(mode)) return "it is a named pipe (FIFO)";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISDIR(mode)) return "it is a directory";
    return "it is not a regular file";
}

// Closes `fd` and raises, keeping the errno of the failure.
[[noreturn]] void CloseAndThrow(int fd, const CString& fileName)
{
    int error = errno;
    ::close(fd);
    errno = error;
    CFileException::ThrowOsError(fileName);
}

// Opens `fileName` with `flags` only if it is, or is made as, a regular
// file. O_NOFOLLOW refuses a link, dangling ones included (nothing is made
// at their target); O_NONBLOCK keeps a pipe without a reader from blocking
// the open. Truncation waits until the descriptor is known to be a file.
int OpenRegularOnly(const CString& fileName, int flags)
{
    int fd = ::open(fileName, (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        int error = errno;
        // ELOOP: the link O_NOFOLLOW stopped at; ENXIO: a pipe without a
        // reader, or a socket. Their own names say more than these codes.
        struct stat info;
        if ((error == ELOOP || error == ENXIO) && ::lstat(fileName, &info) == 0 && !S_ISREG(info.st_mode))
            CFileException::ThrowRefusal(fileName, WhatItIs(info.st_mode));
        errno = error;
        CFileException::ThrowOsError(fileName);
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) CloseAndThrow(fd, fileName);
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        CFileException::ThrowRefusal(fileName, WhatItIs(info.st_mode));
    }
    // A hard link is the same file under another name, perhaps outside the
    // tree (a snapshot made with cp -al): truncating it would empty both.
    if (info.st_nlink > 1) {
        ::close(fd);
        CFileException::ThrowRefusal(fileName, "it has other names (hard links)");
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) CloseAndThrow(fd, fileName);
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) CloseAndThrow(fd, fileName);
    return fd;
}
}  // namespace

void CFileException::ThrowOsError(const CString& fileName)
{
    int error = errno;
    throw CFileException(CauseOf(error), error, fileName, std::strerror(error));
}

CFile::CFile(const char* fileName, UINT openFlags) : m_strFileName(fileName)
{
    int flags = O_WRONLY | O_CLOEXEC;
    if (openFlags & modeCreate) flags |= O_CREAT | O_TRUNC;
    if (openFlags & modeRegularOnly) {
        m_fd = OpenRegularOnly(m_strFileName, flags);
        return;
    }
    m_fd = ::open(fileName, flags, 0666);
    if (m_fd < 0) CFileException::ThrowOsError(m_strFileName);
}

CFile::~CFile() { Abort(); }

void CFile::Write(const void* buffer, UINT count)
{
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t written = ::write(m_fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            CFileException::ThrowOsError(m_strFileName);
        }
        if (written == 0) {
            errno = ENOSPC;
            CFileException::ThrowOsError(m_strFileName);
        }
        bytes += written;
        count -= static_cast<UINT>(written);
    }
}

void CFile::Close()
{
    if (m_fd < 0) return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) CFileException::ThrowOsError(m_strFileName);
}

void CFile::Abort()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}
