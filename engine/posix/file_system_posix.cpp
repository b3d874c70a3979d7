#include "file_system_posix.h"

#include "folder_reader_posix.h"
#include "fs/recycled.h"
#include "listing_ahead_posix.h"
#include "open_folder_posix.h"
#include "trash_posix.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An entry held for a later action: the folder's descriptor and the name,
// no path and nothing shared with the walk but the descriptor itself. One
// is made for every deletion handed to a worker: its memory is recycled.
class PosixHeldEntry final : public HeldEntry, public Recycled<PosixHeldEntry> {
public:
    PosixHeldEntry(std::shared_ptr<const OpenFolder> folder, const CString& name)
        : m_folder(std::move(folder)), m_name(name.str())
    {
    }
    bool DeleteEntryFile() override { return Succeeded(::unlinkat(m_folder->fd, m_name.c_str(), 0)); }
    bool RemoveEntryFolder() override { return Succeeded(::unlinkat(m_folder->fd, m_name.c_str(), AT_REMOVEDIR)); }
    CString LastError() const override { return m_lastError; }
    bool ReadEntryInfo(EntryInfo& info) override
    {
        struct stat entry;
        if (!m_folder || ::fstatat(m_folder->fd, m_name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
        info.bytes = static_cast<std::uint64_t>(entry.st_size);
        info.modified = static_cast<std::int64_t>(entry.st_mtime);
        return true;
    }
    const void* Folder() const override { return m_folder.get(); }
    void LetGo() override { m_folder.reset(); }

private:
    bool Succeeded(int result)
    {
        if (result == 0) return true;
        char buffer[256];
        m_lastError = ErrorText(errno, buffer, sizeof buffer);
        return false;
    }
    // strerror() may share one buffer between threads; the _r form does not.
    static const char* ErrorText(int error, char* buffer, std::size_t size)
    {
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
        return ::strerror_r(error, buffer, size);
#else
        return ::strerror_r(error, buffer, size) == 0 ? buffer : "Unknown error";
#endif
    }

    std::shared_ptr<const OpenFolder> m_folder;  // null once let go of
    std::string m_name;
    CString m_lastError;
};

// The path of the folder being listed, shared by the listings of one walk:
// each level keeps only where its own part ends, so a deep tree holds its
// deepest path once instead of once per level. And the buffers the
// listings read into, passed on from one folder to the next; and the
// threads listing ahead of the walk, where it has them (ended first), of
// which a second listing of a folder (ListAgain) asks descriptors only.
struct WalkPath {
    std::string text;
    ListingBuffers buffers;
    std::shared_ptr<ListingAhead> ahead;
    bool queues = true;  // its listings queue their subfolders to `ahead`
};

class PosixListing : public FolderListing, private ReadObserver {
public:
    // `path` ends in the folder's absolute path and one '/'; `trash`, where
    // entries go in trash mode, may be null.
    // `folder`, open; `topDevice`: the device of the folder the walk began
    // with; `mount`, where this folder lies against it. `ahead`: what was
    // read of the folder ahead of the walk, if it was.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at each call
    PosixListing(std::shared_ptr<OpenFolder> folder, std::shared_ptr<WalkPath> path, PosixTrash* trash, dev_t topDevice,
                 Mount mount, ListingAhead::Taken ahead = ListingAhead::Taken())
        : m_folder(std::move(folder)),
          m_fd(m_folder->fd),
          m_path(std::move(path)),
          // Subfolders are listed ahead on the walk's own file system only.
          m_ahead(mount == Mount::Same && m_path->queues ? m_path->ahead.get() : nullptr),
          m_subfolders(std::move(ahead.subfolders)),
          m_reader(m_fd, m_path->buffers, std::move(ahead.entries), m_ahead ? this : nullptr),
          m_prefixLength(m_path->text.size()),
          m_trash(trash),
          m_topDevice(topDevice),
          m_mount(mount)
    {
    }
    ~PosixListing() override
    {
        if (!m_ahead) return;
        if (m_current) m_ahead->Drop(m_current);
        for (std::size_t i = m_nextSubfolder; i < m_subfolders.size(); ++i)
            if (m_subfolders[i]) m_ahead->Drop(m_subfolders[i]);
    }
    PosixListing(const PosixListing&) = delete;
    PosixListing& operator=(const PosixListing&) = delete;

    bool FindNextEntry() override
    {
        if (m_current) {
            // Passed by: what was read of it goes.
            m_ahead->Drop(m_current);
            m_current = nullptr;
        }
        if (!m_reader.Next()) {
            if (m_reader.Error() != 0) {
                m_broken = true;
                m_lastError = std::strerror(m_reader.Error());
            }
            return false;
        }
        m_name = m_reader.Name();
        m_ino = m_reader.Inode();
        m_kind = KindOf(m_reader.Type());
        // The subfolders were queued in the order they come.
        if (m_ahead && m_reader.Type() == DT_DIR && m_kind == EntryKind::Folder &&
            m_nextSubfolder < m_subfolders.size()) {
            m_current = m_subfolders[m_nextSubfolder];
            m_subfolders[m_nextSubfolder++] = nullptr;
        }
        return true;
    }

    EntryKind Kind() const override { return m_kind; }
    // unlinkat removes a link itself, never what it leads to.
    bool IsEntryInPlace() override { return true; }

    bool IsTrashFolder() override
    {
        return m_kind == EntryKind::Folder && m_trash && m_trash->IsTrashFolder(m_fd, m_name, m_ino);
    }

    bool ListingBroken() const override { return m_broken; }

    // Built in one allocation: a path is made for each entry acted on.
    CString GetFilePath() const override
    {
        std::string path;
        path.reserve(m_prefixLength + m_name.str().size());
        path.append(m_path->text, 0, m_prefixLength);
        path += m_name.str();
        return CString(std::move(path));
    }

    const std::string& EntryName() const override { return m_name.str(); }

    std::unique_ptr<FolderListing> OpenSubfolder() override
    {
        if (m_current) {
            // Opened as below, by a helper; the walk takes it once only.
            ListingAhead::Taken taken;
            const bool read = m_ahead->Take(m_current, taken);
            m_current = nullptr;
            if (read) {
                std::shared_ptr<OpenFolder> folder = std::move(taken.folder);
                return Subfolder(std::move(folder), Mount::Same, std::move(taken));
            }
        }
        // O_NOFOLLOW: if the folder was replaced by a link since it was
        // listed, the open fails instead of leading elsewhere.
        Mount mount = Mount::Unknown;
        int fd = OpenSubfolderAt(m_fd, m_name, mount);
        if (fd < 0 && MadeRoomAhead()) fd = OpenSubfolderAt(m_fd, m_name, mount);
        if (fd < 0) {
            m_lastError = std::strerror(errno);
            return nullptr;
        }
        return Subfolder(std::make_shared<OpenFolder>(fd), mount, ListingAhead::Taken());
    }

    bool DeleteEntryFile() override { return Succeeded(::unlinkat(m_fd, m_name, 0)); }

    bool RemoveEntryFolder() override { return Succeeded(::unlinkat(m_fd, m_name, AT_REMOVEDIR)); }

    std::unique_ptr<HeldEntry> HoldEntry() override { return std::make_unique<PosixHeldEntry>(m_folder, m_name); }
    bool HeldEntriesReadInfo() const override { return true; }

    bool ReadEntryInfo(EntryInfo& info) override
    {
        struct stat entry;
        if (::fstatat(m_fd, m_name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
        info.bytes = static_cast<std::uint64_t>(entry.st_size);
        info.modified = static_cast<std::int64_t>(entry.st_mtime);
        return true;
    }

    bool TrashEntry() override
    {
        if (m_trash == nullptr) {
            m_lastError = "no trash was chosen for this run";
            return false;
        }
        return m_trash->MoveToTrash(m_fd, m_name, CString(m_path->text.data(), m_prefixLength), m_lastError);
    }

    CString LastError() const override { return m_lastError; }

    std::unique_ptr<FolderListing> ListAgain() override
    {
        int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && MadeRoomAhead()) fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            m_lastError = std::strerror(errno);
            return nullptr;
        }
        // A path buffer of its own: its subfolders must not write over the walk's.
        auto path = std::make_shared<WalkPath>();
        path->text.assign(m_path->text, 0, m_prefixLength);
        path->ahead = m_path->ahead;
        path->queues = false;
        return std::make_unique<PosixListing>(std::make_shared<OpenFolder>(fd), std::move(path), m_trash, m_topDevice,
                                              m_mount);
    }

    bool HoldsFile(const CString& name) override
    {
        struct stat info;
        return ::fstatat(m_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode);
    }

    Presence ListsEntry(const CString& name) override { return m_reader.Holds(name); }

    bool ReadEntryText(std::string& text, std::size_t most) override
    {
        // O_NONBLOCK: a named pipe must not hold the run; it is refused below.
        const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::openat(m_fd, m_name, flags);
        if (fd < 0 && MadeRoomAhead()) fd = ::openat(m_fd, m_name, flags);
        if (fd < 0) return false;
        struct stat info;
        bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        text.clear();
        char buffer[4096];
        while (read && text.size() < most) {
            ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, most - text.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                read = got == 0;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        return read;
    }

    // As the open told it; else the open folder's own device, read once
    // when first asked (a bind mount of the same file system then passes).
    bool OnOtherFileSystem() override
    {
        if (m_mount == Mount::Unknown) {
            struct stat folder;
            const bool other = ::fstat(m_fd, &folder) == 0 && folder.st_dev != m_topDevice;
            m_mount = other ? Mount::Other : Mount::Same;
        }
        return m_mount == Mount::Other;
    }

    CString FolderPath() const override
    {
        return CString(std::string(m_path->text, 0, m_prefixLength > 1 ? m_prefixLength - 1 : m_prefixLength));
    }

    // The listing's inode first, which costs no call; the entry's own
    // device and inode only when it matches one of them.
    bool IsEntryAnyOf(const std::vector<FileIdentity>& files) override
    {
        for (const FileIdentity& file : files) {
            if (file.file != static_cast<std::uint64_t>(m_ino)) continue;
            struct stat entry;
            if (::fstatat(m_fd, m_name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
            for (const FileIdentity& own : files)
                if (own.volume == static_cast<std::uint64_t>(entry.st_dev) &&
                    own.file == static_cast<std::uint64_t>(entry.st_ino))
                    return true;
            return false;
        }
        return false;
    }

    // The open folder itself against "/", so that a link swapped for
    // another since a check of the path cannot make a root look like none.
    bool IsFileSystemRoot() const override
    {
        struct stat folder, root;
        return ::fstat(m_fd, &folder) == 0 && ::stat("/", &root) == 0 && folder.st_dev == root.st_dev &&
               folder.st_ino == root.st_ino;
    }

private:
    // The listing of the current entry, `folder`, opened where `mount` says.
    std::unique_ptr<FolderListing> Subfolder(std::shared_ptr<OpenFolder> folder, Mount mount, ListingAhead::Taken ahead)
    {
        // The deeper levels write past this one's part only.
        m_path->text.resize(m_prefixLength);
        m_path->text += m_name.str();
        m_path->text += '/';
        // Below another mount, everything is on another one.
        if (m_mount == Mount::Other) mount = Mount::Other;
        if (m_mount == Mount::Unknown && mount == Mount::Same) mount = Mount::Unknown;
        return std::make_unique<PosixListing>(std::move(folder), m_path, m_trash, m_topDevice, mount, std::move(ahead));
    }

    // After an open that found no descriptor free: whether the folders read
    // ahead of the walk were let go of, for one more try. The descriptors
    // they hold are the walk's first.
    bool MadeRoomAhead() const
    {
        const bool full = errno == EMFILE || errno == ENFILE;
        return full && m_path->ahead && m_path->ahead->LetGo();
    }

    void EntriesRead(const char* entries, std::size_t bytes) override
    {
        m_ahead->Queue(m_folder, entries, bytes, m_subfolders);
    }

    // The reason is kept at once, before any other call can change errno.
    bool Succeeded(int result)
    {
        if (result == 0) return true;
        m_lastError = std::strerror(errno);
        return false;
    }

    EntryKind KindOf(unsigned char type) const
    {
        const char* name = m_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return EntryKind::Dots;
        if (type == DT_DIR) return EntryKind::Folder;
        if (type == DT_LNK) return LinkKind();
        if (type != DT_UNKNOWN) return EntryKind::File;
        // Some file systems leave the type out of the listing.
        struct stat info;
        if (::fstatat(m_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::File;
        if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
        if (S_ISLNK(info.st_mode)) return LinkKind();
        return EntryKind::File;
    }

    // A link to a folder is no folder of the tree: following it would walk,
    // or purge, whatever it points to. Any other link, dangling ones
    // included, is a file: deleting it removes the link only.
    EntryKind LinkKind() const
    {
        struct stat target;
        if (::fstatat(m_fd, m_name, &target, 0) == 0 && S_ISDIR(target.st_mode)) return EntryKind::Link;
        return EntryKind::File;
    }

    std::shared_ptr<OpenFolder> m_folder;  // closed once the held entries are done too
    const int m_fd;                        // m_folder's
    std::shared_ptr<WalkPath> m_path;
    ListingAhead* const m_ahead;  // m_path's, where subfolders are listed ahead
    // A slot for each subfolder in the entries read, in their order; the
    // current entry's taken out, until it is entered or passed by.
    std::vector<AheadFolder*> m_subfolders;
    std::size_t m_nextSubfolder = 0;
    AheadFolder* m_current = nullptr;
    FolderReader m_reader;       // lent one of m_path's buffers
    std::size_t m_prefixLength;  // m_path's first bytes that are this folder's
    PosixTrash* m_trash;
    CString m_name;
    ino_t m_ino = 0;
    dev_t m_topDevice;
    Mount m_mount;
    bool m_broken = false;
    CString m_lastError;
    EntryKind m_kind = EntryKind::Dots;
};

// The absolute form of `path` as the user typed it: relative paths are put
// under the current directory; nothing is resolved or normalised.
CString AbsoluteFolder(const CString& path)
{
    if (path[0] == '/') return path;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return path;
        buffer.resize(buffer.size() * 2);
    }
    CString absolute(buffer.data());
    if (absolute.Right(1) != "/") absolute += '/';
    // "." and a leading "./" are how the current directory is usually
    // typed; they would only show as "/./" in every line of the log. Other
    // ".." or "." parts stay: dropping them is not safe through a link.
    const char* rest = path;
    while (rest[0] == '.' && (rest[1] == '/' || rest[1] == '\0')) {
        rest += 1;
        while (rest[0] == '/') ++rest;
    }
    return absolute + rest;
}

// Whether the open folder `fd` lies on a file system held in memory,
// where reading ahead of the walk pays: a listing there is the processor's
// work alone. On a disk the reads ahead contend with the deletions.
bool InMemory(int fd)
{
#ifdef __linux__
    struct statfs system;
    return ::fstatfs(fd, &system) == 0 && (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
#else
    (void)fd;
    return false;
#endif
}

}  // namespace

std::unique_ptr<FolderListing> PosixFileSystem::OpenFolder(const CString& path)
{
    // The top folder is taken as the user gave it, a link included.
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_lastError = std::strerror(errno);
        return nullptr;
    }
    // Every folder below is compared with this one's device.
    struct stat top;
    if (::fstat(fd, &top) != 0) {
        m_lastError = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    auto walkPath = std::make_shared<WalkPath>();
    walkPath->text = AbsoluteFolder(path).str();
    if (walkPath->text.empty() || walkPath->text.back() != '/') walkPath->text += '/';
    if (m_aheadHelpers > 0 && (m_aheadAnywhere || InMemory(fd))) {
        struct rlimit limit;
        const std::size_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                     ? static_cast<std::size_t>(limit.rlim_cur)
                                     : 1024;
        walkPath->ahead = std::make_shared<ListingAhead>(m_aheadHelpers, most);
    }
    return std::make_unique<PosixListing>(std::make_shared<::OpenFolder>(fd), std::move(walkPath), m_trash, top.st_dev,
                                          Mount::Same);
}

void RaiseOpenFileLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    rlim_t wanted = limit.rlim_max;
    // Each level of the walk also takes a frame of the stack. Allowing no
    // more open folders than the stack has room for levels makes a tree too
    // deep for both end in a folder that cannot be opened, reported like any
    // other, instead of a stack overflow part way through the deletions.
    const rlim_t kStackPerLevel = 1024;  // several times what a level takes
    struct rlimit stack;
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY &&
        stack.rlim_cur / kStackPerLevel < wanted)
        wanted = stack.rlim_cur / kStackPerLevel;
    const rlim_t kFewest = 256;  // whatever the stack, room for a usual tree and the log file
    if (wanted < kFewest) wanted = limit.rlim_max < kFewest ? limit.rlim_max : kFewest;
    if (wanted == limit.rlim_cur) return;
    limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
