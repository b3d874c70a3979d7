// One folder of the Win32 file system, listed and acted on only through
// a handle of the folder itself.
//
// The folder's handle is opened once: the top folder by the path the user
// gave, a link included; a subfolder relative to its parent's handle
// (NtOpenFile with RootDirectory), and kept only when it is that entry of
// the parent itself, no link. Its entries are read through that handle
// (DirectorySnapshot), in UTF-16, and every entry is then opened, deleted,
// removed or checked relative to it, never by its path, so a folder of
// the path swapped for a link meanwhile shows no other folder's entries
// and leads nowhere else.
//
// Names are handed to the engine in the 8-bit code page of the program
// (PathBytes): the command line's UTF-8 spells every name; the dialog's
// ANSI code page passes over a name it cannot spell exactly, as it passes
// over any name a Win32 path cannot reach.
//
// Three things a listing shows literally would lead a deletion out of the
// tree (all seen under Wine): a folder link lists as a folder, a link to a
// file lists as a plain file and Wine follows it on every open, and a name
// holding '\' or ':' reads as a path or a stream. Each is recognised here
// and left alone.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "directory_snapshot_win32.h"
#include "fs/platform_file_system.h"
#include "fs/platform_services.h"
#include "held_entry_win32.h"
#include "wine_host_win32.h"

// What the listings of one walk learn together: once a path of the walk
// has been seen to lead elsewhere than to the entry it names, nothing more
// of the walk is handed to the Recycle Bin, which moves by path.
struct Win32WalkState {
    explicit Win32WalkState(PathBytes bytes);
    const PathBytes pathBytes;
    const UINT codePage;  // the 8-bit code page of the walk's paths
    bool pathLedElsewhere = false;
};

class Win32Listing : public FolderListing {
public:
    // A listing of the folder `path` as the user gave it, a link
    // included, spelled as `bytes` says; null when it cannot be opened or
    // listed. `host` is the Linux side under Wine (wine_host_win32.h), or
    // null to remove by the handles' close. When null, `error` (if given)
    // says why.
    static std::unique_ptr<Win32Listing> OpenTop(const CString& path, const WineHost* host, PathBytes bytes,
                                                 CString* error = nullptr);

    // Takes over `folder`, a handle of the folder to be listed, one of
    // the walk that `walk` belongs to.
    Win32Listing(HANDLE folder, const WineHost* host, std::shared_ptr<Win32WalkState> walk);
    ~Win32Listing() override;
    Win32Listing(const Win32Listing&) = delete;
    Win32Listing& operator=(const Win32Listing&) = delete;

    // Starts listing the folder the handle has open, whose path with a
    // trailing '\' is `prefix` and whose final path is `place` (the same,
    // or empty when unknown: nothing is then acted on unless Linux under
    // Wine shows where each entry is); false, with LastError(), when it
    // cannot be listed.
    bool Open(const CString& prefix, const std::wstring& place);

    // The folder's own handle, as it was opened and as it is acted on.
    HANDLE Handle() const { return m_folder; }

    bool FindNextEntry() override;
    EntryKind Kind() const override { return m_kind; }
    CString GetFilePath() const override { return m_prefix + m_name; }
    const std::string& EntryName() const override { return m_name.str(); }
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
    EntryKind CurrentKind(bool spelled) const;
    std::wstring EntryPlace() const;
    std::wstring WideFilePath(bool anyLength) const;
    HANDLE OpenEntry(ACCESS_MASK access, bool folder);
    bool IsEntryItself(HANDLE handle, bool folder);
    bool LinuxName(std::string& name);
    bool DeleteEntry(bool folder);
    bool IsTrashablePath(HostEntry& entry);
    bool ShellMovedAnother(const HostEntry& entry);
    bool IsGoneFromFolder(const HostEntry& entry);
    bool IsTrashableInPlace();
    bool PathLedElsewhere();
    bool Fail(const CString& reason);
    bool FailWith(DWORD error);

    std::shared_ptr<Win32OpenFolder> m_open;  // closed once the held entries are done too
    HANDLE m_folder;                          // m_open's
    const WineHost* m_host;
    std::shared_ptr<Win32WalkState> m_walk;
    int m_descriptor;  // m_open's Linux descriptor, under Wine on Linux
    DirectorySnapshot m_snapshot;
    const FullDirectoryEntry* m_current = nullptr;
    bool m_broken = false;
    DWORD m_endError = ERROR_SUCCESS;  // why the folder could not be read to its end
    EntryKind m_kind = EntryKind::Dots;
    CString m_prefix;        // the folder's path as its listing was opened, with a trailing '\'
    CString m_name;          // the current entry's name in the walk's code page
    Win32HeldEntry m_entry;  // the current entry, acted on through it
    CString m_lastError;
    bool m_pathReadsAsNames = true;  // no folder of m_prefix below the top reads otherwise in a path
};
