// What the command line does differently on POSIX systems and on Windows
// as a console process: how the process is set up, which streams are
// terminals, what a failed write means, how names become UTF-8.
// platform_posix.cpp and platform_win32.cpp each provide all of it; the
// file system it cleans with, and the checks of a DIRECTORY by its path,
// are the engine's (platform_file_system.h), shared with the dialog.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "../engine/fs/platform_services.h"

// Where --trash puts things, how to get them back, and a folder for the
// help's example. The program's own name, TARNWICK_COMMAND, comes from
// cli/CMakeLists.txt, which names the program file with it.
#ifdef _WIN32
#define TARNWICK_TRASH_NAME "the Recycle Bin"
#define TARNWICK_EXAMPLE_DIRECTORY "C:\\src\\game"
// Under Wine, whose server takes the calls of every thread in turn, four
// delete fastest; eight are no faster.
#define TARNWICK_MOST_DEFAULT_JOBS 4
// Where the config file is looked for, in the help's words.
#define TARNWICK_CONFIG_PLACES "%TARNWICK_CONFIG%, %APPDATA%\\Tarnwick\\config"
// The help's second line: to a file or a pipe the lines, like the log
// file, are UTF-8; a console shows them through its own wide calls.
#define TARNWICK_HELP_SUMMARY "Deletes Visual Studio trees' build by-products, listing each (UTF-8 if piped).\n"
#else
#define TARNWICK_HELP_SUMMARY "Deletes the build by-products of Visual Studio trees, listing each deletion.\n"
#define TARNWICK_TRASH_NAME "the desktop trash"
#define TARNWICK_EXAMPLE_DIRECTORY "~/src/game"
#define TARNWICK_MOST_DEFAULT_JOBS 8
#define TARNWICK_CONFIG_PLACES "$TARNWICK_CONFIG, ~/.config/tarnwick/config"
#endif

// Once, first thing in main: the process set up so that a run behaves the
// same on every platform (a closed standard output, deep trees, line ends,
// the code page of the names).
void PrepareProcess();

// The program's arguments, argv[0] first, as the run works with them: on
// POSIX the bytes given; on Windows in UTF-8, from the UTF-16 command line
// the system keeps (GetCommandLineW), so that any name can be given.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// The environment variable `name` as the run holds paths (on Windows in
// UTF-8, from the system's UTF-16); false when it is not set.
bool EnvironmentVariable(const char* name, std::string& value);

// Whether `stream` is a console that takes text rather than bytes (on
// Windows, through WriteConsoleW); never on POSIX, where a terminal takes
// the bytes.
bool IsTextConsole(std::FILE* stream);
// Writes `length` bytes of UTF-8 to `stream`, a text console, after what
// its buffer holds, so that any name shows as it is or as the console's
// font can; false when the console refused them.
bool WriteToConsole(std::FILE* stream, const char* text, std::size_t length);
// Before anything is written: standard output, when it is a file, takes
// its lines in blocks, large ones in a dry run. Nothing on Windows.
void ChooseOutputBlocks(bool dryRun);
// The size of the blocks `stream` takes its lines in (ChooseOutputBlocks
// looked, once); 0 when they go through the run time's buffer. Always 0
// on Windows, whose run time ends the lines.
std::size_t OutputBlockSize(std::FILE* stream);
// Writes `length` bytes to `stream` itself, after what its buffer holds,
// as one write where the system takes it whole; false, with errno, when
// the system refused them.
bool WriteBlock(std::FILE* stream, const char* data, std::size_t length);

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

// The identity of the file `stream` writes to, when that is a file on a
// disk (not a terminal, a pipe or a device): the run must not delete it.
bool StreamFileIdentity(std::FILE* stream, FileIdentity& identity);
// The identity of the log file `path`, made now (empty) when it does not
// exist yet and `make`; false when it is no regular file of its own (a
// link, a pipe, a device), which the log file's own open refuses later.
bool LogFileIdentity(const char* path, bool make, FileIdentity& identity);

// Names and messages as the system gives them, in UTF-8 where the system
// says how: on POSIX the bytes themselves (a name is bytes, in no known
// encoding); on Windows names are UTF-8 already, and a text that is not
// (a message of the ANSI calls) is converted from the ANSI code page.
std::string SystemTextAsUtf8(const std::string& text);

// How to get back what --trash moved, for the summary's "To restore:"
// line: on Windows the Recycle Bin; elsewhere the file manager's trash and
// the restore tools of this system that can do it (gio with gvfs's trash,
// trash-restore), found in PATH's absolute entries.
std::string RestoreHint();
