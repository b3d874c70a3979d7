#include "root_check_win32.h"

#include <cstring>
#include <string>

#include "handle_facts_win32.h"
#include "wine_host_win32.h"

namespace {

// Whether `text` starts with the ASCII `prefix`, in any letter case.
bool StartsWith(const std::string& text, const char* prefix)
{
    std::size_t length = std::strlen(prefix);
    return text.size() >= length && _strnicmp(text.c_str(), prefix, length) == 0;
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

bool IsRootSpelling(std::string path)
{
    if (StartsWith(path, "\\\\?\\UNC\\"))
        path = "\\\\" + path.substr(8);
    else if (StartsWith(path, "\\\\?\\") || StartsWith(path, "\\\\.\\"))
        path = path.substr(4);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.size() == 2 && path[1] == ':') return true;
    if (StartsWith(path, "Volume{")) return path.find('\\') == std::string::npos;
    if (!StartsWith(path, "\\\\")) return path.empty();
    // A share's root holds at most two names: the server and the share.
    std::size_t first = path.find_first_of("\\/", 2);
    return first == std::string::npos || path.find_first_of("\\/", first + 1) == std::string::npos;
}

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
    // An unknown final path ("") is no root: the identities below decide.
    const CString final = FinalPathOf(folderHandle);
    if (!final.IsEmpty() && IsRootSpelling(final.str())) return true;
    BY_HANDLE_FILE_INFORMATION folder;
    if (!IdentityOf(folderHandle, folder)) return false;
    return AnyDriveRoot(false, [&](HANDLE drive) {
        BY_HANDLE_FILE_INFORMATION root;
        return IdentityOf(drive, root) && SameIdentity(root, folder);
    });
}
