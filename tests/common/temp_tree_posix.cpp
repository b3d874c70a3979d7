/*
 * Makes a scratch folder with mkdtemp, fills it through std::filesystem, streams and a few POSIX
 * calls, and takes it down again relative to open folder descriptors. A failed mkdtemp, write,
 * link or chmod is recorded as a test failure without ending the test, while removal reports
 * nothing. Links are removed as links, so what they point to outside the tree stays. Setting the
 * immutable flag for a test, clearing it before removal and probing for its support all go through
 * one ioctl routine.
 */
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string MakeTempFolder(const std::string& base)
{
    std::string pattern = base + "/tarnwick-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer that ends
    // in a null byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp under " << base << ": " << std::strerror(errno);
        return base + "/tarnwick-test-failed";
    }
    return buffer.data();
}

std::string DefaultBase()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; taken as it is, it would put the folder directly under "/".
    return base && *base ? base : "/tmp";
}

bool SetImmutableFd(int fd, bool on)
{
    int flags = 0;
    // The flags are read first so that the entry's other attributes survive: the write below
    // replaces the whole set.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
}

void ClearImmutableAt(int dirfd, const char* name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOFOLLOW makes it
    // fail on a link rather than change the target's flags.
    int fd = ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    SetImmutableFd(fd, false);
    ::close(fd);
}

std::vector<std::string> EntryNames(DIR* dir)
{
    // The names are collected before the caller removes anything, because removing entries during
    // readdir leaves it unspecified what readdir still returns.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

}  // namespace

void RemoveTreeAt(int dirfd, const char* name)
{
    struct stat info;
    if (::fstatat(dirfd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(dirfd, name, 0) == 0) return;
        ClearImmutableAt(dirfd, name);
        ::unlinkat(dirfd, name, 0);
        return;
    }
    // The flag has to go before the mode: an immutable folder refuses both the chmod and the
    // removal of its entries.
    ClearImmutableAt(dirfd, name);
    ::fchmodat(dirfd, name, 0700, 0);  // a test may have made it unlistable
    int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; after a
    // failure it is still ours to close.
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    for (const std::string& child : EntryNames(dir)) RemoveTreeAt(::dirfd(dir), child.c_str());
    ::closedir(dir);
    ::unlinkat(dirfd, name, AT_REMOVEDIR);
}

bool SetImmutable(const std::string& path, bool on)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool done = SetImmutableFd(fd, on);
    ::close(fd);
    return done;
}

std::string ImmutableCapableBase()
{
    // Probed once per process, so a later change of TMPDIR has no effect on the answer.
    static const std::string found = [] {
        std::vector<std::string> candidates;
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) candidates.push_back(tmp);
        candidates.push_back("/var/tmp");
#ifdef TARNWICK_TEST_SCRATCH
        candidates.push_back(TARNWICK_TEST_SCRATCH);
#endif
        candidates.push_back("/tmp");
        for (const std::string& base : candidates) {
            std::string probe = base + "/tarnwick-probe-XXXXXX";
            std::vector<char> name(probe.begin(), probe.end());
            name.push_back('\0');
            int fd = ::mkstemp(name.data());
            if (fd < 0) continue;
            // Clearing must work too, or the probe file could not be unlinked. Setting the flag
            // also needs a privilege, so an ordinary user can get "" on a file system that
            // supports it.
            bool works = SetImmutableFd(fd, true) && SetImmutableFd(fd, false);
            ::close(fd);
            ::unlink(name.data());
            if (works) return base;
        }
        return std::string();
    }();
    return found;
}

TempTree::TempTree() : m_root(MakeTempFolder(DefaultBase())) {}

TempTree::TempTree(const std::string& base) : m_root(MakeTempFolder(base)) {}

TempTree::~TempTree() { RemoveTreeAt(AT_FDCWD, m_root.c_str()); }

void TempTree::file(const std::string& relative, const std::string& content) const
{
    fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << content;
    if (!out) ADD_FAILURE() << "cannot write " << target;
}

void TempTree::folder(const std::string& relative) const { fs::create_directories(path(relative)); }

void TempTree::link(const std::string& relative, const std::string& target) const
{
    fs::path where = path(relative);
    fs::create_directories(where.parent_path());
    if (::symlink(target.c_str(), where.c_str()) != 0) ADD_FAILURE() << "symlink " << relative;
}

void TempTree::chmod(const std::string& relative, unsigned mode) const
{
    if (::chmod(path(relative).c_str(), mode) != 0) ADD_FAILURE() << "chmod " << relative;
}

bool TempTree::exists(const std::string& relative) const
{
    struct stat info;
    // lstat looks at the link itself, so a link whose target is missing still exists here.
    return ::lstat(path(relative).c_str(), &info) == 0;
}

std::vector<std::string> TempTree::listing() const
{
    std::vector<std::string> entries;
    for (auto& entry : fs::recursive_directory_iterator(m_root)) {
        std::string relative = entry.path().lexically_relative(m_root).string();
        // is_directory follows links, so without the second test a link to a folder would get the
        // slash as well.
        if (entry.is_directory() && !entry.is_symlink()) relative += "/";
        entries.push_back(relative);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}
