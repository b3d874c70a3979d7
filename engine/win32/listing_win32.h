// One folder of the Win32 file system, listed through CFileFind by its
// "*.*" pattern (for the names and their order) and acted on only
// through a handle of the folder itself.
//
// The folder's handle is opened once: the top folder by the path the user
// gave, a link included; a subfolder relative to its parent's handle
// (NtOpenFile with RootDirectory), and kept only when it is that entry of
// the parent itself, no link. Every entry is then opened, deleted,
// removed or checked relative to that handle, never by its path, so a
// folder of the path swapped for a link meanwhile leads nowhere else.
// The listing by path can at worst name entries that are not in the held
// folder; acting on such a name fails like acting on a file that went.
//
// Three things the listing shows literally would lead a deletion out of
// the tree (all seen under Wine): a folder link lists as a folder, a link
// to a file lists as a plain file and Wine follows it on every open, and
// a name holding '\' or ':' reads as a path or a device. Each is
// recognised here and left alone.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "file_find.h"
#include "fs/platform_services.h"
#include "held_entry_win32.h"
#include "wine_host_win32.h"

// What the listings of one walk learn together: once a path of the walk
// has been seen to lead elsewhere than to the entry it names, nothing more
// of the walk is handed to the Recycle Bin, which moves by path.
struct Win32WalkState {
    bool pathLedElsewhere = false;
};

class Win32Listing : public FolderListing {
public:
    // A listing of the folder `path` as the user gave it, a link
    // included; null when it cannot be opened or listed. `host` is the
    // Linux side under Wine (wine_host_win32.h), or null to remove by the
    // handles' close. When null, `error` (if given) says why.
    static std::unique_ptr<Win32Listing> OpenTop(const CString& path, const WineHost* host, CString* error = nullptr);

    // Takes over `folder`, a handle of the folder to be listed, one of
    // the walk that `walk` belongs to.
    Win32Listing(HANDLE folder, const WineHost* host, std::shared_ptr<Win32WalkState> walk);
    ~Win32Listing() override;
    Win32Listing(const Win32Listing&) = delete;
    Win32Listing& operator=(const Win32Listing&) = delete;

    // Starts listing `path`, the folder the handle has open, whose final
    // path is `place` (empty when unknown: nothing is then acted on
    // unless Linux under Wine shows where each entry is); false, with
    // LastError(), when it cannot be listed.
    bool Open(const CString& path, const CString& place);

    // The folder's own handle, as it was opened and as it is acted on.
    HANDLE Handle() const { return m_folder; }

    bool FindNextEntry() override;
    EntryKind Kind() const override { return m_kind; }
    CString GetFilePath() const override { return m_find.GetFilePath(); }
    std::unique_ptr<FolderListing> OpenSubfolder() override;
    bool IsEntryInPlace() override;
    bool DeleteEntryFile() override { return DeleteEntry(false); }
    bool RemoveEntryFolder() override { return DeleteEntry(true); }
    std::unique_ptr<HeldEntry> HoldEntry() override { return std::make_unique<Win32HeldEntry>(m_entry); }
    bool ReadEntryInfo(EntryInfo& info) override;
    bool TrashEntry() override;
    CString LastError() const override { return m_lastError; }
    bool ListingBroken() const override { return m_broken; }
    bool IsFileSystemRoot() const override;
    std::unique_ptr<FolderListing> ListAgain() override;
    bool HoldsFile(const CString& name) override;
    bool IsEntryHeldOpen() override;
    bool ReadEntryText(std::string& text, std::size_t most) override;
    bool IsEntryAnyOf(const std::vector<FileIdentity>& files) override;

private:
    EntryKind CurrentKind() const;
    CString EntryPlace() const;
    HANDLE OpenEntry(ACCESS_MASK access, bool folder);
    bool IsEntryItself(HANDLE handle, bool folder);
    bool LinuxName(std::string& name);
    bool DeleteEntry(bool folder);
    bool IsTrashablePath(HostEntry& entry);
    bool ShellMovedAnother(const HostEntry& entry);
    bool IsTrashableInPlace();
    bool PathLedElsewhere();
    bool Fail(const CString& reason);
    bool FailWith(DWORD error);

    std::shared_ptr<const Win32OpenFolder> m_open;  // closed once the held entries are done too
    HANDLE m_folder;                                // m_open's
    const WineHost* m_host;
    std::shared_ptr<Win32WalkState> m_walk;
    int m_descriptor;  // m_open's Linux descriptor, under Wine on Linux
    CFileFind m_find;
    bool m_more = false;
    bool m_broken = false;
    DWORD m_endError = ERROR_NO_MORE_FILES;
    EntryKind m_kind = EntryKind::Dots;
    CString m_place;         // the folder's final path with a trailing '\'
    CString m_path;          // the folder's path as its listing was opened
    Win32HeldEntry m_entry;  // the current entry, acted on through it
    CString m_lastError;
};
