#include "wine_host_win32.h"

#include <cstring>

#include "nt_calls_win32.h"

namespace {

#if defined(__i386__)
// A Linux system call of the 32-bit x86 interface, made directly: the
// program's own process is a Linux process under Wine. The result is the
// call's, or minus the error number.
long LinuxCall(long number, long a, long b = 0, long c = 0, long d = 0, long e = 0)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e) : "memory");
    return result;
}
const long kClose = 6, kUnlinkAt = 301, kStatx = 383;
#endif

const long kAtFdCwd = -100, kAtSymlinkNoFollow = 0x100, kAtRemoveDir = 0x200, kAtEmptyPath = 0x1000;
const unsigned kStatxTypeModeInode = 0x1 | 0x2 | 0x100;

// struct statx of <linux/stat.h>, the same on every Linux architecture.
struct LinuxStatx {
    std::uint32_t mask, blockSize;
    std::uint64_t attributes;
    std::uint32_t links, user, group;
    std::uint16_t mode, spare0;
    std::uint64_t inode, size, blocks, attributesMask;
    std::uint8_t times[4][16];
    std::uint32_t rdevMajor, rdevMinor, devMajor, devMinor;
    std::uint64_t spare2[14];
};
static_assert(sizeof(LinuxStatx) == 256, "struct statx is 256 bytes");

int Statx(long folder, const char* name, long flags, HostEntry& entry)
{
#if defined(__i386__)
    LinuxStatx buffer{};
    long result = LinuxCall(kStatx, folder, reinterpret_cast<long>(name), flags, kStatxTypeModeInode,
                            reinterpret_cast<long>(&buffer));
    if (result < 0) return static_cast<int>(-result);
    entry.device = (static_cast<std::uint64_t>(buffer.devMajor) << 32) | buffer.devMinor;
    entry.inode = buffer.inode;
    entry.mode = buffer.mode;
    const std::uint64_t kImmutableOrAppend = 0x10 | 0x20;  // STATX_ATTR_IMMUTABLE, STATX_ATTR_APPEND
    entry.unchangeable = (buffer.attributes & buffer.attributesMask & kImmutableOrAppend) != 0;
    return 0;
#else
    (void)folder, (void)name, (void)flags, (void)entry;
    return 38;  // ENOSYS
#endif
}

// Whether Wine says it runs on Linux (wine_get_host_version).
bool HostIsLinux(HMODULE ntdll)
{
    using HostVersion = void(CDECL*)(const char**, const char**);
    auto version = reinterpret_cast<HostVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_host_version")));
    if (version == nullptr) return false;
    const char* system = nullptr;
    const char* release = nullptr;
    version(&system, &release);
    return system != nullptr && std::strcmp(system, "Linux") == 0;
}

}  // namespace

WineHost::WineHost(HandleToFd handleToFd, NtToUnixName ntToUnixName)
    : m_handleToFd(handleToFd), m_ntToUnixName(ntToUnixName)
{
}

const WineHost* WineHost::Linux()
{
    static const WineHost* const host = []() -> const WineHost* {
#if defined(__i386__)
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        if (ntdll == nullptr || !HostIsLinux(ntdll)) return nullptr;
        auto handleToFd = reinterpret_cast<HandleToFd>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_server_handle_to_fd")));
        auto ntToUnixName = reinterpret_cast<NtToUnixName>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_nt_to_unix_file_name")));
        if (handleToFd == nullptr || ntToUnixName == nullptr) return nullptr;
        static const WineHost linux(handleToFd, ntToUnixName);
        HostEntry root;
        return linux.Root(root) == 0 ? &linux : nullptr;  // statx came with Linux 4.11
#else
        return nullptr;
#endif
    }();
    return host;
}

int WineHost::Descriptor(HANDLE handle) const
{
    int descriptor = -1;
    unsigned int options = 0;
    if (m_handleToFd(handle, 0, &descriptor, &options) != 0) return -1;
    return descriptor;
}

void WineHost::Close(int descriptor) const
{
#if defined(__i386__)
    if (descriptor >= 0) LinuxCall(kClose, descriptor);
#else
    (void)descriptor;
#endif
}

bool WineHost::NameIn(HANDLE folder, const std::wstring& name, std::string& linuxName) const
{
    // With a RootDirectory, ntdll looks the name up with fstatat() on the
    // folder's descriptor and answers "./" and the name as it is on disk
    // (Wine 8); whatever comes before the last '/' is not used.
    RelativeName relative(folder, name);
    std::string buffer(4096, '\0');
    ULONG size = static_cast<ULONG>(buffer.size());
    const UINT kFileOpen = 1;  // FILE_OPEN: the entry must exist
    if (m_ntToUnixName(relative.Attributes(), &buffer[0], &size, kFileOpen) != 0) return false;
    buffer.resize(std::strlen(buffer.c_str()));
    std::size_t slash = buffer.rfind('/');
    linuxName = slash == std::string::npos ? buffer : buffer.substr(slash + 1);
    return !linuxName.empty() && linuxName != "." && linuxName != "..";
}

int WineHost::EntryAt(int folder, const std::string& name, HostEntry& entry) const
{
    return Statx(folder, name.c_str(), kAtSymlinkNoFollow, entry);
}

int WineHost::EntryOf(HANDLE handle, HostEntry& entry) const
{
    int descriptor = Descriptor(handle);
    if (descriptor < 0) return 9;  // EBADF
    int error = Statx(descriptor, "", kAtEmptyPath, entry);
    Close(descriptor);
    return error;
}

int WineHost::Root(HostEntry& entry) const { return Statx(kAtFdCwd, "/", 0, entry); }

int WineHost::RemoveAt(int folder, const std::string& name, bool isFolder) const
{
#if defined(__i386__)
    long result = LinuxCall(kUnlinkAt, folder, reinterpret_cast<long>(name.c_str()), isFolder ? kAtRemoveDir : 0);
    return result < 0 ? static_cast<int>(-result) : 0;
#else
    (void)folder, (void)name, (void)isFolder;
    return 38;  // ENOSYS
#endif
}

DWORD WineHost::Win32Error(int error)
{
    switch (error) {
    case 2: return ERROR_FILE_NOT_FOUND;         // ENOENT
    case 16: return ERROR_SHARING_VIOLATION;     // EBUSY
    case 20: return ERROR_PATH_NOT_FOUND;        // ENOTDIR
    case 21: return ERROR_ACCESS_DENIED;         // EISDIR
    case 30: return ERROR_WRITE_PROTECT;         // EROFS
    case 36: return ERROR_FILENAME_EXCED_RANGE;  // ENAMETOOLONG
    case 39: return ERROR_DIR_NOT_EMPTY;         // ENOTEMPTY
    default: return ERROR_ACCESS_DENIED;         // EPERM, EACCES and the rest
    }
}
