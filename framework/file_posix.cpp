#include "file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
int CauseOf(int error)
{
    switch (error) {
    case ENOENT: case ENOTDIR: return CFileException::fileNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: return CFileException::accessDenied;
    case ENOSPC: case EDQUOT: return CFileException::diskFull;
    default: return CFileException::generic;
    }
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
