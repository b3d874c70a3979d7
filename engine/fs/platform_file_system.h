// The file system of the platform a program runs on, as both front ends
// (the dialog and the command line) clean with it, and what the command
// line checks of a DIRECTORY before it opens it. platform_file_system_posix.cpp
// and platform_file_system_win32.cpp each provide all of it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform_services.h"

// How a program spells paths in its 8-bit strings. On Windows the command
// line holds them in UTF-8, which spells every name; the dialog in the
// ANSI code page, passing over a name that it cannot spell. On POSIX a
// name is its bytes either way.
enum class PathBytes { Utf8, SystemCodePage };

// The platform's file system. With `trash`, TrashEntry moves entries to the
// desktop trash (POSIX) or the Recycle Bin (Windows).
std::unique_ptr<FileSystem> MakePlatformFileSystem(bool trash, PathBytes bytes);

// Whether the names `a` and `b` (one name each, of the given lengths) are
// the same in any letter case as the platform's file system folds it: on
// Windows in the Unicode sense (ordinal, as NTFS compares names), in the
// program's path code page; elsewhere ASCII letters only.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): two names, either order
bool SameNameInAnyCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength);
// `text` with its letters in the one case that SameNameInAnyCase compares
// them in (on Windows upper-cased in the Unicode sense, elsewhere only the
// ASCII letters), so that two names folded so are the same in any letter
// case when their bytes are; unchanged when it has no spelling.
std::string InOneCase(const std::string& text);

// The checks below take `path` in the program's own spelling (on Windows
// the command line's UTF-8).
// Whether cleaning `path` would clean the root of a whole file system: on
// POSIX "/", on Windows a drive root (under Wine "Z:\" is the Linux root)
// or a share's root. Any spelling that resolves to one counts. Cleaning it
// would delete every .dll, .exe, .lib, .map and .o of the system.
bool IsFileSystemRoot(const char* path);

// How the refusal names such a root: "the file system root", or on
// Windows "the root of a drive or share".
extern const char kFileSystemRootName[];

// Whether `path`, as typed or where it leads, lies inside the records of
// a version-control system (.git, .hg, ...), or is one: a run there would
// take branch names such as refs/heads/release for build output folders.
bool IsInVersionControlRecords(const char* path);

// Whether the folder `folder` (a full path) holds an entry `name` that is
// no folder: on POSIX a link itself, never followed; on Windows as the
// system's attributes tell it, at any length.
bool HoldsNoFolder(const std::string& folder, const char* name);
