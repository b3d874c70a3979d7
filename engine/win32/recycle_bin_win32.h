// The Recycle Bin on Windows, through the shell's own file operation, so
// that what goes there can be restored from it like anything the user
// deleted in Explorer. Under Wine the Recycle Bin is the desktop trash of
// the Linux user ($XDG_DATA_HOME/Trash, with its .trashinfo files).
#pragma once

#include <string>

#include "../../framework/cstring.h"

struct RecycleResult {
    bool moved = false;
    // The shell said it moved it, whatever the disk shows after.
    bool reportedMoved = false;
    // When it was not moved: the system's error code if there is one...
    unsigned long systemError = 0;
    // ...otherwise why it stays.
    CString reason;
};

// Moves the file or folder `path` (a full path, empty when it has none), a folder with everything
// inside it, to the Recycle Bin. Whatever the bin cannot take stays where
// it is: it is never deleted for good instead, and the shell opens no
// window on the calling thread.
RecycleResult MoveToRecycleBin(const std::wstring& path);
