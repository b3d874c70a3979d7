// What the system tells of an open handle or a path, in the forms the
// Win32 listing compares: the final path, the volume and file index, the
// system's text for an error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "../../framework/cstring.h"
#include "../../framework/full_path.h"
#include "../../framework/system_message.h"
#include "fs/platform_services.h"

// Two known paths that name the same place, letter case aside as Windows
// sets it aside (in the Unicode sense); an unknown (empty) one matches nothing.
bool SamePath(const std::wstring& a, const std::wstring& b);
bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& identity);
// A file's or a folder's length and last write time, from the handle
// alone (false when the system cannot tell them).
bool SizeAndTimeOf(HANDLE handle, EntryInfo& info);
// The same volume and file index.
bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);
// The volume's serial number and the file index, as the engine compares them.
FileIdentity IdentityFields(const BY_HANDLE_FILE_INFORMATION& identity);
// What the run compares its own files by, at any depth: under Wine on
// Linux the device and inode of the handle's Linux descriptor, elsewhere
// the volume's serial number and the file index.
bool FileIdentityOf(HANDLE handle, FileIdentity& identity);
// A time the system gives in 100 ns steps since 1601 (a FILETIME), in
// seconds since 1970 as the engine counts them.
std::int64_t UnixSeconds(std::uint64_t ticks);
// `path`, in the program's path code page, as the wide calls take it at
// any length: made absolute (a relative path would otherwise be held to
// the ordinary limit), in the "\\?\" form once it is too long for the
// ordinary one; empty when it has no UTF-16 spelling.
std::wstring AnyLengthPath(const char* path);
// Opens `path` by its path, following a link in the last place (under
// Wine every open does), sharing everything.
HANDLE OpenByPath(const std::wstring& path, DWORD access);
