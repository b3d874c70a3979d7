// The Linux side of the Win32 file system when the program runs under
// Wine on Linux: the descriptors behind Wine's handles, and the few Linux
// calls that act relative to them.
//
// Why it is needed: under Wine every removal that the Win32 and native
// calls make is done by a path, whatever handle asked for it. Wine's
// server (server/fd.c) keeps for each open file the name realpath() gave
// when it was opened (open_fd), and at the last close of a file marked
// for deletion unlink_closed_fd() calls stat() on that name, compares
// device and inode with the open file, then unlink() or rmdir() on the
// same name. Renames (set_fd_name) call rename() on names too. A folder
// of the path swapped for a link between that stat() and that unlink()
// leads the unlink() out of the tree: measured with another process
// exchanging a folder and a link in a loop, one deletion in six landed
// outside. Opens, on the other hand, are relative: with a RootDirectory
// the server fchdir()s to the root's descriptor before open() (open_fd),
// and ntdll looks names up with fstatat() on that descriptor
// (dlls/ntdll/unix/file.c, nt_to_unix_file_name). So the handles are
// opened the Windows way, relative to their folder, and the deletion
// itself is made here, with unlinkat() on the folder's own descriptor,
// which cannot leave that folder.
//
// Wine gives a Windows program the descriptor of a handle
// (wine_server_handle_to_fd) and Wine's Linux name of an entry relative
// to a folder handle (wine_nt_to_unix_file_name); both are exports of
// ntdll.dll, and the Linux calls themselves are system calls, so the
// program still needs no DLL but the system's. On Windows itself, and
// under Wine on another system, there is no host and the handles do the
// deleting.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "../../framework/cstring.h"

// What Linux tells of one directory entry or one open file.
struct HostEntry {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned mode = 0;          // st_mode: type and permission bits
    bool unchangeable = false;  // immutable or append-only (chattr +i, +a)

    bool IsLink() const { return (mode & 0170000) == 0120000; }
    bool IsFolder() const { return (mode & 0170000) == 0040000; }
    bool IsWritable() const { return (mode & 0222) != 0; }
    bool SameAs(const HostEntry& other) const { return device == other.device && inode == other.inode; }
};

class WineHost {
public:
    // The host under Wine on Linux, when Wine offers what it needs; null
    // on Windows itself and under Wine on any other system.
    static const WineHost* Linux();

    // A Linux descriptor of what `handle` has open, a duplicate the caller
    // closes; -1 when there is none.
    int Descriptor(HANDLE handle) const;
    void Close(int descriptor) const;
    // The Linux name of the entry `name` of the folder open as `folder`,
    // as Wine finds it (letter case ignored, as Wine ignores it), looked
    // up relative to the folder's descriptor; false when there is none.
    bool NameIn(HANDLE folder, const std::wstring& name, std::string& linuxName) const;

    // Each returns 0 or the Linux error number.
    // The entry `name` of the folder `folder` itself: a link is not followed.
    int EntryAt(int folder, const std::string& name, HostEntry& entry) const;
    // What `handle` has open.
    int EntryOf(HANDLE handle, HostEntry& entry) const;
    // The root of the Linux file system, "/".
    int Root(HostEntry& entry) const;
    // Removes the entry `name` of `folder`, an empty folder when
    // `isFolder`; a link is removed itself.
    int RemoveAt(int folder, const std::string& name, bool isFolder) const;

    // The Win32 error that matches a Linux error number, for the system's text.
    static DWORD Win32Error(int error);

private:
    using HandleToFd = int(CDECL*)(HANDLE, unsigned int, int*, unsigned int*);
    using NtToUnixName = LONG(WINAPI*)(const void*, char*, ULONG*, UINT);

    WineHost(HandleToFd handleToFd, NtToUnixName ntToUnixName);

    HandleToFd m_handleToFd;
    NtToUnixName m_ntToUnixName;
};
