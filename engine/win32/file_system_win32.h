// The file system on Windows, separator '\', listed and acted on through
// folder handles (listing_win32.h), its paths spelled as PathBytes says.
#pragma once

#include "fs/platform_file_system.h"

class WineHost;

class Win32FileSystem : public FileSystem {
public:
    // How entries are removed: under Wine on Linux through the folders'
    // Linux descriptors (wine_host_win32.h), elsewhere by the close of
    // their handles; or by the close of their handles everywhere, as on
    // Windows itself (for testing that way under Wine).
    enum class Removal { AsThePlatformAllows, ByHandleClose };
    explicit Win32FileSystem(Removal removal = Removal::AsThePlatformAllows,
                             PathBytes bytes = PathBytes::SystemCodePage);

    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    CString LastError() const override { return m_lastError; }
    char Separator() const override { return '\\'; }
    bool NamesIgnoreCase() const override { return true; }

private:
    const WineHost* m_host;
    const PathBytes m_bytes;
    CString m_lastError;
};
