// The patterns of --exclude as the walk matches them: globs on the path
// below DIRECTORY, or on a bare name. A pattern that could never match
// what its user meant to keep is refused before anything is opened, for
// what it meant to name would go.
#pragma once

#include <string>

#include <vector>

#include "command_line.h"
#include "given_folders.h"

// Checks each --exclude of `line` against each of `folders`, and gives
// each folder the patterns as its walk matches them: an absolute path
// inside it becomes the path below it (anchored there, as a path pattern
// is), one outside it is not its, and on Windows '\' becomes '/'. The
// patterns as typed go to `line.excludesTyped`, for the messages. Returns
// the message for the first pattern that can never match, empty when
// every one can: an empty pattern, one with a ".." name, a folder given
// itself, an absolute path outside every folder (unless the config file
// holds it), and a path that starts with a folder's own name when it
// holds no entry so named.
std::string CheckExcludes(CommandLine& line, std::vector<GivenFolder>& folders);
