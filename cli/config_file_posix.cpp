/*
 * Checks the path with stat before fopen, because opening a FIFO for reading would itself block.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "config_file.h"

std::FILE* OpenConfigFile(const std::string& path, bool& missing, std::string& reason)
{
    missing = false;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means a parent in the path is a file; a dangling symlink gives ENOENT, as stat
        // follows links.
        missing = errno == ENOENT || errno == ENOTDIR;
        reason = std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is no regular file";
        return nullptr;
    }
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    // missing stays false here, so ReadFile reports Failed.
    if (stream == nullptr) reason = std::strerror(errno);
    return stream;
}
