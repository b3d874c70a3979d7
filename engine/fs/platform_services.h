// What the cleaning engine needs of the file system: listing, deleting,
// removing, the trash. One implementation per platform; the window side
// is the CleaningHost (cleaning_host.h).
//
// Deletion and removal act on the current entry of a listing rather than
// on a path the engine built: the POSIX side then works relative to the
// open folder and a folder swapped for a link mid-run cannot redirect a
// deletion out of the tree. No member is named like a <windows.h> macro
// (DeleteFile, RemoveDirectory, MessageBox...), which would be renamed there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../framework/afx_types.h"
#include "../../framework/cstring.h"

enum class EntryKind {
    Dots,      // "." or ".."
    Folder,    // a real subfolder
    File,      // a plain file; also a link that does not lead to a folder
    Link,      // a link to a folder (or a junction): never followed; deleting it removes the link
    Ignored,   // a name this platform cannot act on safely, passed over
    Unusable,  // a name this platform cannot act on, which the run names as a failure
};

// Whether a folder holds an entry of a name, as its listing can tell.
enum class Presence { Present, Absent, Unknown };

// What the listing knows of an entry, read only when asked: a run that
// needs neither sizes nor dates makes no call for them.
struct EntryInfo {
    std::uint64_t bytes = 0;    // a file's length as the platform reports it
    std::int64_t modified = 0;  // last modification, seconds since 1970 (UTC)
};

// What names one file whatever its path: on POSIX systems the device and
// the inode, on Windows the volume's serial number and the file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
};

// The current entry of a listing, held to be acted on later and from
// another thread: a deletion handed to a worker while the walk goes on.
// It acts relative to the folder the listing opened, as the listing does,
// never by a path, and keeps that folder open until it is destroyed. One
// thread at a time uses a held entry; held entries of the same folder may
// act at once on several threads, while the listing goes on or after it
// is gone.
class HeldEntry {
public:
    virtual ~HeldEntry() = default;
    // As the listing's calls of the same names, on the entry held.
    virtual bool DeleteEntryFile() = 0;
    virtual bool RemoveEntryFolder() = 0;
    // The system's reason why the last of them failed.
    virtual CString LastError() const = 0;
    // As the listing's call of the same name, on the entry held; false
    // where the platform's held entries cannot (FolderListing::
    // HeldEntriesReadInfo), and once let go of.
    virtual bool ReadEntryInfo(EntryInfo& info)
    {
        (void)info;
        return false;
    }
    // The open folder the entry lies in: the same for every entry held
    // from one listing, and another open folder's for none while one of
    // them is held.
    virtual const void* Folder() const = 0;
    // Lets go of the folder, which may close now: the entry acts no more,
    // and Folder() is null. The thread that acted need not destroy it, so
    // what the entry holds goes back to the heap it came from.
    virtual void LetGo() = 0;
};

// A folder's listing. Every member a platform must answer is pure; the
// few with a default say what a caller may rely on where the platform has
// no such thing. A decorator derives from ForwardingListing
// (forwarding_listing.h), which passes every call on.
class FolderListing {
public:
    virtual ~FolderListing() = default;
    // Makes the next entry current; false once every entry has been seen.
    virtual bool FindNextEntry() = 0;
    virtual EntryKind Kind() const = 0;
    // The listed folder's absolute path, one separator, the entry's name as stored.
    virtual CString GetFilePath() const = 0;
    // The current entry's name as stored, that GetFilePath ends in, valid
    // until the next entry: what the walk decides on, with no path made.
    virtual const std::string& EntryName() const = 0;
    // A listing of the current entry, a subfolder; null when it cannot be
    // listed. A walk holds at most one listing of a folder's subfolders at
    // a time (the POSIX listings of one walk share their path buffer).
    virtual std::unique_ptr<FolderListing> OpenSubfolder() = 0;
    // Whether deleting the current file entry would delete that entry
    // itself. False for a link that the platform cannot delete without
    // deleting its target elsewhere; such an entry is left alone, unlogged.
    virtual bool IsEntryInPlace() = 0;
    // Deletes the current entry, a file (a link itself, never its target).
    virtual bool DeleteEntryFile() = 0;
    // Removes the current entry, a subfolder, if it is empty.
    virtual bool RemoveEntryFolder() = 0;
    // The current entry, held to be deleted or removed later (HeldEntry).
    // The listing may then move on, or go; what the held entry acts on is
    // the entry this listing found, in the folder it has open.
    virtual std::unique_ptr<HeldEntry> HoldEntry() = 0;
    // Whether the entries it holds can read their EntryInfo themselves,
    // on the thread that acts on them.
    virtual bool HeldEntriesReadInfo() const { return false; }
    // The current entry's length and modification time, the entry itself
    // and never a link's target; false when they cannot be read.
    virtual bool ReadEntryInfo(EntryInfo& info) = 0;
    // Moves the current entry, a file or a whole folder, to the platform's
    // trash; fails and changes nothing when it cannot be put there.
    virtual bool TrashEntry() = 0;
    // The system's reason why the last DeleteEntryFile, RemoveEntryFolder
    // or TrashEntry failed; after OpenSubfolder returned null, or
    // ListingBroken() became true, why the folder could not be listed.
    virtual CString LastError() const = 0;
    // True once FindNextEntry has returned false because the listing
    // failed part way (a read error), not because every entry was seen.
    virtual bool ListingBroken() const = 0;
    // Whether the folder this listing lists, as it was opened, is the root
    // of a whole file system (on Windows of a drive or share). Decided on
    // what was opened, so a link swapped after a check cannot lead there.
    virtual bool IsFileSystemRoot() const = 0;
    // Whether the folder this listing lists, as it was opened, lies on
    // another file system than the folder the walk began with (that
    // folder's listing, and every listing opened from it, compare with
    // it). False where the platform never enters a mounted volume: on
    // Windows a mount point is a reparse point, a Link.
    virtual bool OnOtherFileSystem() { return false; }
    // The path of the folder this listing lists, without a separator at
    // the end; empty where it is not known.
    virtual CString FolderPath() const { return CString(); }
    // Whether the current entry, a file, is one of `files` (the entry
    // itself, never a link's target).
    virtual bool IsEntryAnyOf(const std::vector<FileIdentity>& files) = 0;
    // Whether the current entry, a subfolder, is a trash directory that a
    // run in trash mode must leave alone (walking it would move what is in
    // the trash around in it). False where the platform's trash is not a
    // folder the listing can tell (the Recycle Bin on Windows).
    virtual bool IsTrashFolder() { return false; }
    // A second listing of the folder this one lists, from its first entry,
    // opened from the folder as it is held (never again by its path); null
    // when it cannot be listed (LastError says why). For a look at a
    // folder's names before its entries are acted on; its paths are this
    // listing's.
    virtual std::unique_ptr<FolderListing> ListAgain() = 0;
    // Whether the current entry, a file, cannot be opened for deletion
    // because a program holds it open without sharing that (Windows);
    // false where no such hold exists.
    virtual bool IsEntryHeldOpen() { return false; }
    // Whether the folder this listing lists holds an entry called `name`
    // that is no folder (a link itself, never followed), looked up
    // relative to the folder; false when it cannot be told.
    virtual bool HoldsFile(const CString& name) = 0;
    // Whether the folder holds an entry called `name`, of any kind, told
    // from the listing without a system call per name; Unknown when the
    // listing cannot tell (the question is then the system's). The
    // current entry stays current.
    virtual Presence ListsEntry(const CString& name)
    {
        (void)name;
        return Presence::Unknown;
    }
    // Up to `most` bytes from the start of the current entry, a plain file
    // opened relative to the folder (never a link's target, never a pipe or
    // a device); false when it cannot be read.
    virtual bool ReadEntryText(std::string& text, std::size_t most) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // A listing of the folder `path` as the user gave it; null when it
    // does not exist, is no folder or cannot be read.
    virtual std::unique_ptr<FolderListing> OpenFolder(const CString& path) = 0;
    // The system's reason why the last OpenFolder returned null ("No such
    // file or directory", "Not a directory", "Permission denied").
    virtual CString LastError() const = 0;
    virtual char Separator() const = 0;
    // Whether names that differ only in letter case name the same entry.
    virtual bool NamesIgnoreCase() const { return false; }
    // Listings opened afterwards may read subfolders ahead of the walk on
    // up to `helpers` threads of their own, where that pays; 0: never.
    // The walk sees the same entries in the same order either way.
    virtual void ListAhead(int helpers) { (void)helpers; }
};
