// Whether an open folder is the root of a whole file system: of a drive
// or a share, or under Wine the Linux root (Z:\). Decided on what the
// handle has open, never on a path given or resolved again, so that a
// link swapped after a check cannot lead a run there.
#pragma once

#include <windows.h>

#include <string>

class WineHost;

// `host` is the Linux side under Wine (wine_host_win32.h), or null.
bool IsFileSystemRootFolder(HANDLE folder, const WineHost* host);

// Whether the full path `path` names a root: "C:\", "\\server\share\" or
// "\\server\", "\\?\Volume{...}\", in any of the forms the system gives
// them ("\\?\C:\", "\\.\C:\", "\\?\UNC\server\share\"), the final paths
// of open handles among them.
bool IsRootSpelling(std::string path);
