// The file system on Windows, separator '\', listed through CFileFind with
// the ANSI calls and acted on through folder handles (win32_listing.h).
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
