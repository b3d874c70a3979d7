// The platform's file system on POSIX systems, with the desktop trash.
#include "fs/platform_file_system.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "rules/cleaning_rules.h"
#include "file_system_posix.h"
#include "trash_posix.h"

const char kFileSystemRootName[] = "the file system root";

namespace {

// The POSIX file system with the desktop trash it moves entries to.
class TrashingFileSystem : public PosixFileSystem {
public:
    TrashingFileSystem() : m_trash(PosixTrash::HomeTrashPath()) { UseTrash(&m_trash); }

private:
    PosixTrash m_trash;
};

}  // namespace

std::unique_ptr<FileSystem> MakePlatformFileSystem(bool trash, PathBytes bytes)
{
    (void)bytes;
    if (trash) return std::make_unique<TrashingFileSystem>();
    return std::make_unique<PosixFileSystem>();
}

// "//", "/tmp/.." and a link to / all resolve to the root.
bool SameNameInAnyCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    if (aLength != bLength) return false;
    for (std::size_t i = 0; i < aLength; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string InOneCase(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

bool IsFileSystemRoot(const char* path)
{
    struct stat target, root;
    return ::stat(path, &target) == 0 && ::stat("/", &root) == 0 && target.st_dev == root.st_dev &&
           target.st_ino == root.st_ino;
}

bool HoldsNoFolder(const std::string& folder, const char* name)
{
    struct stat entry;
    return ::lstat((folder + "/" + name).c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode);
}

namespace {

// Whether `real` or a folder above it holds the records of a git
// repository not named .git (a bare one, a mirror): HEAD and config, as
// the walk tells them.
bool IsInGitRecords(std::string real)
{
    while (!real.empty()) {
        if (HoldsNoFolder(real, "HEAD") && HoldsNoFolder(real, "config")) return true;
        real.erase(real.rfind('/'));
    }
    return false;
}

}  // namespace

bool IsInVersionControlRecords(const char* path)
{
    if (IsInVersionControlFolder(path, "/", false)) return true;
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) return false;
    bool inside = IsInVersionControlFolder(real, "/", false) || IsInGitRecords(real);
    std::free(real);
    return inside;
}
