// The patterns of --exclude as the walk matches them: globs on the path
// below DIRECTORY, or on a bare name. A pattern that could never match
// what its user meant to keep is refused before anything is opened, for
// what it meant to name would go.
#pragma once

#include <string>

#include "command_line.h"

// Checks each --exclude of `line` against its DIRECTORY, and rewrites it
// as the walk matches it: an absolute path inside DIRECTORY becomes the
// path below it (anchored there, as a path pattern is), and on Windows '\'
// becomes '/'. The patterns as typed go to `line.excludesTyped`, for the
// messages. Returns the message for the first pattern that can never
// match, empty when every one can: an empty pattern, one with a ".." name,
// an absolute path outside DIRECTORY or DIRECTORY itself, and a path that
// starts with DIRECTORY's own name when DIRECTORY holds no entry so named.
std::string CheckExcludes(CommandLine& line);
