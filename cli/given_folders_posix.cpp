/*
 * Resolves a folder to its absolute, link-free path and device number, and compares such paths
 * byte for byte, so the comparisons expect paths that RealFolder has resolved.
 */
#include <sys/stat.h>

#include <cstdlib>

#include "given_folders.h"

bool RealFolder(const CString& path, std::string& real, std::uint64_t& device)
{
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) return false;
    real = resolved;
    std::free(resolved);
    struct stat info;
    if (::stat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    device = static_cast<std::uint64_t>(info.st_dev);
    return true;
}

// The separator test keeps "/a/bc" from counting as below "/a/b"; an equal path does not count
// either.
bool LiesBelow(const std::string& inner, const std::string& outer)
{
    // "/" itself is refused before any of this is asked.
    return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

bool SameRealPath(const std::string& a, const std::string& b) { return a == b; }
