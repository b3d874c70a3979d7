// The globs of --exclude: on the path of an entry below the folder
// cleaned, with '/' between names, or on the entry's bare name.
#pragma once

#include <string>

// Whether `relative` (names joined by '/', no leading '/') matches
// `pattern`. A pattern without a '/' is matched against the last name
// only. '*' stands for any characters within one name, '?' for one, and a
// name that is "**" for any number of names, none included. A leading
// "/" or "./" and a trailing '/' are ignored.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a pattern and a path, named at every call
bool MatchesPathPattern(const std::string& pattern, const std::string& relative, bool ignoreCase);
