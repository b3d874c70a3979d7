// The file system on POSIX systems, separator '/'. Folders are listed
// through directory descriptors and every entry is acted on relative to
// the descriptor of the folder that listed it, never by a path resolved
// again, so a folder swapped for a link during a run cannot redirect a
// deletion out of the tree.
#pragma once

#include "fs/platform_services.h"

class PosixTrash;

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<FolderListing> OpenFolder(const CString& path) override;
    CString LastError() const override { return m_lastError; }
    char Separator() const override { return '/'; }
    // Where TrashEntry moves entries; listings opened afterwards also leave
    // the trash directories alone. Without one, TrashEntry fails.
    void UseTrash(PosixTrash* trash) { m_trash = trash; }
    // Listings opened afterwards on a file system held in memory (tmpfs,
    // ramfs) read their subfolders ahead of the walk on `helpers` threads;
    // 0: never. ListAheadAnywhere: on any file system.
    void ListAhead(int helpers) override { m_aheadHelpers = helpers; }
    void ListAheadAnywhere(int helpers)
    {
        m_aheadHelpers = helpers;
        m_aheadAnywhere = true;
    }

private:
    PosixTrash* m_trash = nullptr;
    int m_aheadHelpers = 0;
    bool m_aheadAnywhere = false;
    CString m_lastError;
};

// Each level of a deep tree holds one open folder; lets the process use as
// many descriptors as the system allows it and its stack can follow.
void RaiseOpenFileLimit();
