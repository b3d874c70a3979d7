#include "root_check_win32.h"

#include <string>

#include "handle_facts_win32.h"
#include "wine_host_win32.h"

namespace {

// "\\?\C:\" or "\\?\UNC\server\share\": the final path of a drive's or a
// share's root.
bool IsRootFinalPath(const CString& final)
{
    std::string path = final.str();
    if (path.compare(0, 4, "\\\\?\\") != 0) return false;
    path = path.substr(4);
    if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
    if (_strnicmp(path.c_str(), "UNC\\", 4) != 0) return false;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    std::size_t server = path.find('\\', 4);
    return server != std::string::npos && path.find('\\', server + 1) == std::string::npos;
}

// The handles of the drives' roots, one at a time, for `match` to compare.
// A network drive is left out unless `remoteToo`: on Windows opening its
// root can wait long for a server, and its handles' final paths already
// name the share.
template <typename Match>
bool AnyDriveRoot(bool remoteToo, Match match)
{
    DWORD drives = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) continue;
        const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
        const UINT type = GetDriveTypeW(root);
        if (type == DRIVE_NO_ROOT_DIR || (type == DRIVE_REMOTE && !remoteToo)) continue;
        HANDLE handle = OpenByPath(root, FILE_READ_ATTRIBUTES);
        if (handle == INVALID_HANDLE_VALUE) continue;
        bool matched = match(handle);
        CloseHandle(handle);
        if (matched) return true;
    }
    return false;
}

}  // namespace

// Under Wine on Linux by device and inode, against "/" (Z:\) and each
// drive's root; elsewhere by the handle's own final path (the name Windows
// keeps for the open file) or by its volume and file index against each
// drive's root.
bool IsFileSystemRootFolder(HANDLE folderHandle, const WineHost* host)
{
    if (host) {
        HostEntry folder, root;
        if (host->EntryOf(folderHandle, folder) != 0) return false;
        if (host->Root(root) == 0 && root.SameAs(folder)) return true;
        return AnyDriveRoot(true, [&](HANDLE drive) {
            HostEntry entry;
            return host->EntryOf(drive, entry) == 0 && entry.SameAs(folder);
        });
    }
    if (IsRootFinalPath(FinalPathOf(folderHandle))) return true;
    BY_HANDLE_FILE_INFORMATION folder;
    if (!IdentityOf(folderHandle, folder)) return false;
    return AnyDriveRoot(false, [&](HANDLE drive) {
        BY_HANDLE_FILE_INFORMATION root;
        return IdentityOf(drive, root) && SameIdentity(root, folder);
    });
}
