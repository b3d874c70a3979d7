#include "trash_posix.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

const char kInfoSuffix[] = ".trashinfo";

CString Reason(const std::string& what, int error) { return CString(what + ": " + std::strerror(error)); }

// Opens the folder `name` of `dirfd`, making it (mode 0700) if it is
// missing. Never through a link: a trash directory that is a link could
// send what is trashed anywhere.
int OpenOrMakeFolder(int dirfd, const char* name)
{
    if (::mkdirat(dirfd, name, 0700) != 0 && errno != EEXIST) return -1;
    return ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Makes `path` and every missing folder above it, as `mkdir -p` does.
bool MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The device of `path`, or of the nearest folder above it that exists.
dev_t NearestDevice(std::string path)
{
    struct stat info;
    while (!path.empty()) {
        if (::stat(path.c_str(), &info) == 0) return info.st_dev;
        std::size_t slash = path.rfind('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash == std::string::npos ? 0 : slash);
        if (path == "/") break;
    }
    return ::stat("/", &info) == 0 ? info.st_dev : 0;
}

// Where the folder open as `dirfd` really is, as the kernel names it; the
// listed path when that cannot be had. A restore puts things back there,
// so links and ".." in the path the user typed are better resolved.
std::string RealFolderPath(int dirfd, const CString& listed)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = ::readlink(link, buffer.data(), buffer.size());
        if (length < 0) break;
        if (static_cast<std::size_t>(length) == buffer.size()) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        std::string path(buffer.data(), static_cast<std::size_t>(length));
        const std::string deleted = " (deleted)";
        if (path[0] == '/' &&
            (path.size() < deleted.size() || path.compare(path.size() - deleted.size(), deleted.size(), deleted) != 0))
            return path;
        break;
    }
    std::string path = listed.str();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The mount's top directory: the highest folder above `folder` (itself on
// `device`) that is still on `device`.
std::string TopDirectory(std::string folder, dev_t device)
{
    while (folder != "/") {
        std::size_t slash = folder.rfind('/');
        std::string parent = slash == 0 ? std::string("/") : folder.substr(0, slash);
        struct stat info;
        if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) return folder;
        folder = parent;
    }
    return folder;
}

// The name a trashed entry gets: its own, or for the n-th of that name
// "stem.n.ext", as other trash implementations do, short enough that
// "name.trashinfo" is a valid file name.
std::string TrashName(const std::string& name, int n)
{
    std::string stem = name, extension;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    std::string number = n > 1 ? "." + std::to_string(n) : "";
    const std::size_t room = NAME_MAX - (sizeof kInfoSuffix - 1);
    if (stem.size() + number.size() + extension.size() > room) stem.resize(room - number.size() - extension.size());
    return stem + number + extension;
}

std::string DeletionDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Renames without ever replacing what is already in files/.
int RenameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: look first; the window left is no
    // wider than any other trash implementation's.
    struct stat info;
    if (::fstatat(toFd, to, &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

}  // namespace

struct PosixTrash::Bin {
    std::string path;  // the trash directory
    std::string top;   // its mount's top directory; empty for the home trash
    int files = -1;
    int info = -1;
    dev_t device = 0;
    ino_t rootIno = 0;
    ino_t filesIno = 0;

    Bin() = default;
    Bin(const Bin&) = delete;
    Bin& operator=(const Bin&) = delete;
    ~Bin()
    {
        if (files >= 0) ::close(files);
        if (info >= 0) ::close(info);
    }

    // Opens files/ and info/ inside the trash directory open as `root`
    // (and takes `root` over). Only a real folder of this user's counts.
    bool Open(int root, CString& error)
    {
        struct stat rootInfo, filesInfo;
        if (root < 0 || ::fstat(root, &rootInfo) != 0) {
            error = std::strerror(errno);
            if (root >= 0) ::close(root);
            return false;
        }
        if (rootInfo.st_uid != ::getuid()) {
            ::close(root);
            error = "it belongs to another user";
            return false;
        }
        files = OpenOrMakeFolder(root, "files");
        if (files < 0) error = Reason("files", errno);
        if (files >= 0) {
            info = OpenOrMakeFolder(root, "info");
            if (info < 0) error = Reason("info", errno);
        }
        ::close(root);
        if (files < 0 || info < 0 || ::fstat(files, &filesInfo) != 0) return false;
        device = rootInfo.st_dev;
        rootIno = rootInfo.st_ino;
        filesIno = filesInfo.st_ino;
        return true;
    }
};

PosixTrash::PosixTrash(std::string homeTrash) : m_homePath(std::move(homeTrash))
{
    struct stat info;
    if (::stat(m_homePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        m_binRoots.emplace_back(info.st_dev, info.st_ino);
}

PosixTrash::~PosixTrash() = default;

std::string PosixTrash::HomeTrashPath()
{
    // The XDG base directory rules: a relative value is to be ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] == '/' ? home : "";
    if (base.empty())
        if (const passwd* user = ::getpwuid(::getuid())) base = user->pw_dir;
    return base + "/.local/share/Trash";
}

void PosixTrash::Remember(const Bin& bin) { m_binRoots.emplace_back(bin.device, bin.rootIno); }

PosixTrash::Bin* PosixTrash::HomeBin(CString& error)
{
    if (m_home) return m_home.get();
    if (m_homeError.IsEmpty()) {
        auto bin = std::make_unique<Bin>();
        bin->path = m_homePath;
        CString why;
        if (!MakeFolders(m_homePath)) {
            why = CString(std::strerror(errno));
        } else if (!bin->Open(::open(m_homePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), why)) {
        } else {
            Remember(*bin);
            m_home = std::move(bin);
            return m_home.get();
        }
        m_homeError.Format("cannot use the trash %s: %s", m_homePath.c_str(), static_cast<const char*>(why));
    }
    error = m_homeError;
    return nullptr;
}

std::unique_ptr<PosixTrash::Bin> PosixTrash::OpenTopBin(dev_t device, const std::string& folder, CString& error)
{
    std::string top = TopDirectory(folder, device);
    int topFd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (topFd < 0) {
        error = Reason(top, errno);
        return nullptr;
    }
    const std::string uid = std::to_string(::getuid());
    const std::string base = top == "/" ? std::string() : top;
    auto bin = std::make_unique<Bin>();
    bin->top = top;
    // An administrator's $topdir/.Trash counts only as a real folder (no
    // link) with the sticky bit, so that no user can take another's trash.
    struct stat shared;
    if (::fstatat(topFd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        int sharedFd = ::openat(topFd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sharedFd >= 0) {
            bin->path = base + "/.Trash/" + uid;
            CString ignored;
            bool opened = bin->Open(OpenOrMakeFolder(sharedFd, uid.c_str()), ignored);
            ::close(sharedFd);
            if (opened && bin->device == device) {
                ::close(topFd);
                return bin;
            }
            bin = std::make_unique<Bin>();
            bin->top = top;
        }
    }
    bin->path = base + "/.Trash-" + uid;
    CString why;
    bool opened = bin->Open(OpenOrMakeFolder(topFd, (".Trash-" + uid).c_str()), why);
    ::close(topFd);
    if (opened && bin->device != device) {
        opened = false;
        why = "it is on another file system";
    }
    if (!opened) {
        error.Format("no trash on its file system (%s: %s)", bin->path.c_str(), static_cast<const char*>(why));
        return nullptr;
    }
    return bin;
}

PosixTrash::Bin* PosixTrash::BinFor(dev_t device, const std::string& folder, CString& error)
{
    CString homeError;
    Bin* home = HomeBin(homeError);
    dev_t homeDevice = home ? home->device : NearestDevice(m_homePath);
    if (device == homeDevice) {
        if (!home) error = homeError;
        return home;
    }
    auto found = m_tops.find(device);
    if (found != m_tops.end()) return found->second.get();
    auto failed = m_topErrors.find(device);
    if (failed != m_topErrors.end()) {
        error = failed->second;
        return nullptr;
    }
    std::unique_ptr<Bin> bin = OpenTopBin(device, folder, error);
    if (!bin) {
        m_topErrors[device] = error;
        return nullptr;
    }
    Remember(*bin);
    return (m_tops[device] = std::move(bin)).get();
}

// `error` is the one output; the inputs are an entry and the path it is listed under.
// clang-format off
bool PosixTrash::MoveToTrash(int dirfd, const char* name, const CString& folderPath,  // NOLINT(bugprone-easily-swappable-parameters)
                             CString& error)
// clang-format on
{
    struct stat entry, folder;
    if (::fstatat(dirfd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(dirfd, &folder) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (entry.st_dev != folder.st_dev) {
        error = "it is the mount point of another file system";
        return false;
    }
    const std::string realFolder = RealFolderPath(dirfd, folderPath);
    Bin* bin = BinFor(entry.st_dev, realFolder, error);
    if (bin == nullptr) return false;
    if (folder.st_dev == bin->device && folder.st_ino == bin->filesIno) {
        error = "it is in the trash already";
        return false;
    }

    // The original place: absolute in the home trash, relative to the top
    // directory in a mount's own trash, as restoring tools expect.
    std::string original = (realFolder == "/" ? "" : realFolder) + "/" + name;
    if (!bin->top.empty()) {
        std::string prefix = bin->top == "/" ? "/" : bin->top + "/";
        if (original.compare(0, prefix.size(), prefix) == 0) original = original.substr(prefix.size());
    }
    const std::string content = "[Trash Info]\nPath=" + PercentEncodePath(original) +
                                "\nDeletionDate=" + DeletionDate() + "\n";

    // The .trashinfo is written first, with O_EXCL: it reserves the name,
    // and an entry never sits in files/ without its original path.
    for (int n = 1; n < 100000; ++n) {
        const std::string trashName = TrashName(name, n);
        const std::string infoName = trashName + kInfoSuffix;
        int fd = ::openat(bin->info, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = Reason(bin->path + "/info/" + infoName, errno);
            return false;
        }
        bool written = WriteAll(fd, content);
        int writeError = errno;
        if (::close(fd) != 0 && written) {
            written = false;
            writeError = errno;
        }
        if (!written) {
            ::unlinkat(bin->info, infoName.c_str(), 0);
            error = Reason("cannot write " + bin->path + "/info/" + infoName, writeError);
            return false;
        }
        int moved = RenameNoReplace(dirfd, name, bin->files, trashName.c_str());
        if (moved == 0) return true;
        ::unlinkat(bin->info, infoName.c_str(), 0);
        if (moved == EEXIST) continue;  // files/ holds that name without an info file
        if (moved == EXDEV)
            error = CString("it is on another file system than the trash " + bin->path);
        else
            error = std::strerror(moved);
        return false;
    }
    error = CString("no free name in the trash " + bin->path);
    return false;
}

bool PosixTrash::IsTrashFolder(int dirfd, const char* name, ino_t ino) const
{
    // Every user's trash of a mount, and an administrator's shared one.
    if (std::strcmp(name, ".Trash") == 0) return true;
    if (std::strncmp(name, ".Trash-", 7) == 0 && name[7] != '\0' &&
        std::strspn(name + 7, "0123456789") == std::strlen(name + 7))
        return true;
    for (const auto& [device, root] : m_binRoots) {
        if (root != ino) continue;
        struct stat info;
        if (::fstatat(dirfd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device && info.st_ino == root)
            return true;
    }
    return false;
}

std::string PercentEncodePath(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     std::strchr("-._~/", c) != nullptr;
        if (plain && c != '\0') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}
