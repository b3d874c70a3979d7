// The desktop trash on POSIX systems, laid out as freedesktop.org
// standardises it, so that a file manager, `gio` or `trash-cli`
// can restore what went there.
//
// A trash directory holds files/ (the trashed entries, under unique names)
// and info/NAME.trashinfo (original path and deletion date of files/NAME).
// The home trash, $XDG_DATA_HOME/Trash, takes whatever lies on its own file
// system; an entry on another file system goes to that mount's trash,
// $topdir/.Trash/$uid when an administrator set up a valid $topdir/.Trash,
// else $topdir/.Trash-$uid. An entry is only ever renamed, never copied: a
// trash that cannot take it by a rename refuses it, and it stays.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/cstring.h"

class PosixTrash {
public:
    // `homeTrash`: the home trash directory, made when first needed.
    explicit PosixTrash(std::string homeTrash);
    ~PosixTrash();
    PosixTrash(const PosixTrash&) = delete;
    PosixTrash& operator=(const PosixTrash&) = delete;

    // $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that is not set.
    static std::string HomeTrashPath();

    // Moves the entry `name` of the folder open as `dirfd` (listed as
    // `folderPath`) to the trash of its file system. On failure the entry
    // stays where it was and `error` says why.
    bool MoveToTrash(int dirfd, const char* name, const CString& folderPath, CString& error);

    // Whether the subfolder `name` of `dirfd`, whose inode the listing gave
    // as `ino`, is a trash directory. A cleaning run in trash mode leaves
    // them alone: walking one would move what is in the trash around in it,
    // and a folder that is being filled while it is listed may never end.
    bool IsTrashFolder(int dirfd, const char* name, ino_t ino) const;

private:
    struct Bin;

    Bin* BinFor(dev_t device, const std::string& folder, CString& error);
    Bin* HomeBin(CString& error);
    std::unique_ptr<Bin> OpenTopBin(dev_t device, const std::string& folder, CString& error);
    void Remember(const Bin& bin);

    std::string m_homePath;
    std::unique_ptr<Bin> m_home;
    CString m_homeError;  // why the home trash cannot be used, once known
    std::map<dev_t, std::unique_ptr<Bin>> m_tops;
    std::map<dev_t, CString> m_topErrors;
    std::vector<std::pair<dev_t, ino_t>> m_binRoots;  // the trash directories known so far
};

// The Path= value of a .trashinfo file: every byte but unreserved ones and
// '/' as %XX.
std::string PercentEncodePath(const std::string& path);
