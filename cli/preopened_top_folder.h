// The file system a run cleans, with its top folder opened beforehand.
//
// Whether the top folder is a file system root is decided on that open
// listing, and the run then lists that very folder: a link swapped
// between a check of the path and the walk's own open (a decoy, then "/")
// cannot slip a root past the refusal.
#pragma once

#include <memory>

#include "../engine/fs/platform_services.h"

class PreopenedTopFolder : public FileSystem {
public:
    // Opens `top` through `files` now; `files` must outlive this.
    PreopenedTopFolder(FileSystem& files, const CString& top);

    // Whether the folder opened is a file system root (false when it could
    // not be opened: the run reports that as it reports any such folder).
    bool IsFileSystemRoot() const { return m_top && m_top->IsFileSystemRoot(); }
    // Whether it could be opened, and if not, why (the system's reason).
    bool IsOpen() const { return m_top != nullptr; }
    const CString& OpenError() const { return m_topError; }

    // The first call for the top folder gets the listing opened beforehand,
    // or null if it could not be opened, and never a second open of the
    // path; any other folder is opened as usual.
    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    // After a null OpenFolder: why, for the top folder as it was opened beforehand.
    CString LastError() const override { return m_lastError; }
    char Separator() const override { return m_files.Separator(); }
    bool NamesIgnoreCase() const override { return m_files.NamesIgnoreCase(); }

private:
    FileSystem& m_files;
    CString m_path;
    std::unique_ptr<FolderListing> m_top;
    CString m_topError;  // why m_top could not be opened
    CString m_lastError;
    bool m_handedOut = false;
};
