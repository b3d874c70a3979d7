// What the command line does differently on POSIX systems and on Windows:
// how the process is set up, which folders it refuses to clean, which
// streams are terminals, and the file system (and trash) it cleans with.
// platform_posix.cpp and platform_win32.cpp each provide all of it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "../engine/platform_services.h"

// What the help and the hints tell a user to type, and where --trash puts
// things. On Windows the program is tarnwick-cli: typing "tarnwick" there
// starts Tarnwick.exe, the dialog program, since names are case-blind.
#ifdef _WIN32
#define TARNWICK_COMMAND "tarnwick-cli"
#define TARNWICK_TRASH_NAME "the Recycle Bin"
#define TARNWICK_EXAMPLE_DIRECTORY "C:\\src\\game"
// Under Wine, whose server takes the calls of every thread in turn, four
// delete fastest; eight are no faster.
#define TARNWICK_MOST_DEFAULT_JOBS 4
#else
#define TARNWICK_COMMAND "tarnwick"
#define TARNWICK_TRASH_NAME "the desktop trash"
#define TARNWICK_EXAMPLE_DIRECTORY "~/src/game"
#define TARNWICK_MOST_DEFAULT_JOBS 8
#endif

// Once, first thing in main: the process set up so that a run behaves the
// same on every platform (a closed standard output, deep trees, line ends,
// the code page of the names).
void PrepareProcess();

// Whether cleaning `path` would clean the root of a whole file system: on
// POSIX "/", on Windows a drive root (under Wine "Z:\" is the Linux root)
// or a share's root. Any spelling that resolves to one counts. Cleaning it
// would delete every .dll, .exe, .lib, .map and .o of the system.
bool IsFileSystemRoot(const char* path);

// Whether `path`, as typed or where it leads, lies inside the records of
// a version-control system (.git, .hg, ...), or is one: a run there would
// take branch names such as refs/heads/release for build output folders.
bool IsInVersionControlRecords(const char* path);

// How the refusal names such a root: "the file system root", or on
// Windows "the root of a drive or share".
extern const char kFileSystemRootName[];

// The processors this process may run on (at least one): how many threads
// delete when --jobs does not say.
int ProcessorCount();

// Whether `stream` is a terminal that the progress line can redraw in
// place (on Windows a console that takes the escape sequences it uses;
// the NUL device is no terminal, whatever the run time says).
bool IsTerminal(std::FILE* stream);

// The errno of a write to a stream that has just failed: EPIPE when the
// reader went away (`| head`), which Windows' run time reports as EINVAL.
int LastWriteError();

// Names and messages as the system gives them, in UTF-8 where the system
// says how: on POSIX the bytes themselves (a name is bytes, in no known
// encoding); on Windows converted from the ANSI code page, in which the
// ANSI calls give every name ("café" is the byte E9 in code page 1252).
std::string SystemTextAsUtf8(const std::string& text);

// The file system a run cleans. With `trash`, TrashEntry moves entries to
// the desktop trash (POSIX) or the Recycle Bin (Windows).
std::unique_ptr<FileSystem> OpenCommandLineFileSystem(bool trash);
