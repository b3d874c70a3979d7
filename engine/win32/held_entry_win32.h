// One entry of a held folder of the Win32 walk, opened, checked, deleted
// or removed only relative to the folder's handle (see listing_win32.h).
// The listing acts on its current entry through one, and hands a copy out
// as a HeldEntry to be acted on later, on another thread.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "fs/platform_services.h"
#include "wine_host_win32.h"

// A folder the walk opened: its handle and, under Wine on Linux, its
// Linux descriptor. Shared by its listing and the entries held from it;
// both are closed when the last of them goes, on whichever thread.
struct Win32OpenFolder {
    Win32OpenFolder(HANDLE folder, const WineHost* wineHost);
    ~Win32OpenFolder();
    Win32OpenFolder(const Win32OpenFolder&) = delete;
    Win32OpenFolder& operator=(const Win32OpenFolder&) = delete;

    const HANDLE handle;
    const WineHost* const host;  // null on Windows and under Wine elsewhere
    const int descriptor;        // -1 unless under Wine on Linux
    // The folder's final path with a trailing '\', or empty when unknown;
    // set by its listing before any entry of it is held.
    std::wstring place;
};

class Win32HeldEntry : public HeldEntry {
public:
    // The entry `name` of `folder`, as the folder's listing gave it.
    Win32HeldEntry(std::shared_ptr<const Win32OpenFolder> folder, std::wstring name);

    bool DeleteEntryFile() override { return Delete(false); }
    bool RemoveEntryFolder() override { return Delete(true); }
    CString LastError() const override { return m_lastError; }
    const void* Folder() const override { return m_folder.get(); }
    void LetGo() override { m_folder.reset(); }

    // The entry opened relative to the folder with `access`, a folder or
    // a file as `folder` says; INVALID_HANDLE_VALUE, with LastError().
    HANDLE Open(ACCESS_MASK access, bool folder);
    // Whether `handle`, opened by Open, has the entry itself open.
    bool IsItself(HANDLE handle, bool folder);
    // The entry's Linux name, looked up relative to the folder once (Wine on Linux).
    bool LinuxName(std::string& name);
    bool Delete(bool folder);
    // The length and last write time of what Open gives, once shown to be
    // the entry itself.
    bool ReadInfo(EntryInfo& info, bool folder);
    const std::wstring& Name() const { return m_name; }
    bool Fail(const CString& reason);
    bool FailWith(DWORD error);

private:
    bool RemoveThroughHost(HANDLE handle, bool folder);
    bool RemoveAtClose(HANDLE handle);
    bool IsGoneFromFolder(const BY_HANDLE_FILE_INFORMATION& identity);

    std::shared_ptr<const Win32OpenFolder> m_folder;
    std::wstring m_name;  // as the listing gave it
    std::string m_linuxName;
    bool m_linuxNameKnown = false;
    CString m_lastError;
};

// The reason given for an entry that is not where its listing found it.
extern const char kNotInPlace[];
// The reason given for a name that no call can take as one name.
extern const char kUnusableName[];
