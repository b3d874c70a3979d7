#include "cleaning_rules.h"

#include <cstring>
#include <string>

namespace {
const char* const kVersionControlFolders[] = {".git", ".hg", ".svn", ".bzr", "_darcs", ".jj", "CVS"};

// Symmetric in `a` and `b`: swapping them cannot change the answer.
// clang-format off
bool SameName(const char* a, const char* b, std::size_t length, bool ignoreCase)  // NOLINT(bugprone-easily-swappable-parameters)
// clang-format on
{
    for (std::size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (ignoreCase) {
            // The names are ASCII: folding ASCII letters decides them in any code page.
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) return false;
    }
    return true;
}

bool IsVersionControlName(const char* name, std::size_t length, bool ignoreCase)
{
    for (const char* candidate : kVersionControlFolders)
        if (std::strlen(candidate) == length && SameName(name, candidate, length, ignoreCase)) return true;
    return false;
}
}  // namespace

bool IsVersionControlFolder(const char* name, bool ignoreCase)
{
    return IsVersionControlName(name, std::strlen(name), ignoreCase);
}

bool IsInVersionControlFolder(const char* path, const char* separators, bool ignoreCase)
{
    while (*path) {
        std::size_t length = std::strcspn(path, separators);
        if (IsVersionControlName(path, length, ignoreCase)) return true;
        path += length;
        while (*path && std::strchr(separators, *path)) ++path;
    }
    return false;
}
