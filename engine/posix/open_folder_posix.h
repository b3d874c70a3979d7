// An open folder and how a subfolder is opened below it: the one open that
// the walk and the threads listing ahead of it both make, relative to the
// parent's descriptor and never through a link.
#pragma once

#include <cstddef>

// Where a folder lies against the folder the walk began with.
enum class Mount { Same, Other, Unknown };

// An open folder, shared by its listing and the entries held from it: it
// is closed when the last of them goes, on whichever thread that is.
struct OpenFolder {
    explicit OpenFolder(int opened);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // How many are open in the process now: what listing ahead leaves
    // room for, so that the walk finds the descriptors it found before.
    static std::size_t Count();

    const int fd;  // what every action is relative to, on any thread
};

// Opens the subfolder `name` of `folder` as a listing opens it (never
// through a link). `mount` says whether it is the root of another mount,
// a file system or a bind mount, as the open itself tells it on Linux
// (openat2 with RESOLVE_NO_XDEV, no call of its own); Unknown where the
// system cannot say so, for the device to be compared when asked.
int OpenSubfolderAt(int folder, const char* name, Mount& mount);

// The same open where it can tell the subfolder lies on the same mount;
// -1 where it does not (another mount, no such call, a failure of any
// kind), and then nothing was opened.
int OpenSubfolderOnSameMount(int folder, const char* name);
