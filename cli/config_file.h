// The config file: options kept for every run, one a line, as they are
// typed on the command line (--modern, --exclude=third_party/**,
// --jobs=4), with blank lines and # comments. They come before the
// command line's own: a value typed wins, and repeatable options
// (--exclude, --skip, --also, --output-folder) add up.
//
// Found at $TARNWICK_CONFIG (set but empty: none), else
// $XDG_CONFIG_HOME/tarnwick/config, else ~/.config/tarnwick/config; on
// Windows %TARNWICK_CONFIG%, else %APPDATA%\Tarnwick\config. A missing
// file at the usual place is fine; one that TARNWICK_CONFIG names must
// exist, since what it was meant to keep would go.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

// The command line of main with the config file's options before its own,
// unless --no-config is typed. A line the file cannot hold is a usage
// error that names the file and the line; so is a file that cannot be read.
CommandLine ParseWithConfigFile(int argc, const char* const argv[]);

// Where the config file is looked for; empty when nowhere. `named`: by
// TARNWICK_CONFIG.
std::string ConfigFilePath(bool& named);

// The file at `path` opened for reading its bytes, when it is a regular
// file (never a pipe, which would hold the run until something writes to
// it); null otherwise, with `missing` when no entry of that name is, else
// `reason` saying why it cannot be read. config_file_posix.cpp and
// config_file_win32.cpp (by the wide calls, at any length) each provide it.
std::FILE* OpenConfigFile(const std::string& path, bool& missing, std::string& reason);
