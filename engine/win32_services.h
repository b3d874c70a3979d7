// The file system on Windows, separator '\', listed through CFileFind with
// the ANSI calls.
//
// Three things the listing shows literally would lead a deletion out of
// the tree (all seen under Wine): a folder link lists as a folder and is
// walked or removed at its target; a link to a file lists as a plain file
// and DeleteFileA deletes its target; and a name holding '\' or ':' reads
// as a path, so folder + '\' + name can point above the folder, or a
// device name as a device. Each is recognised here and left alone, and
// every deletion and removal is checked, on the handle that performs it,
// to act where the listing found the entry.
#pragma once

#include "platform_services.h"

class Win32FileSystem : public FileSystem {
public:
    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    char Separator() const override { return '\\'; }
    bool NamesIgnoreCase() const override { return true; }
};

// False for a name Windows cannot hold: one with \ / : * ? " < > | or a
// control character, one ending in a dot or a blank (acted on under the
// stripped name, which is a sibling), or a device name such as NUL or
// COM1.obj (acted on as the device). "." and ".." are handled before this.
bool IsValidWindowsName(const char* name);
