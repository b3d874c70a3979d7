// Paths in the text lines of the command line, where a name must not be
// able to pass for anything else: a file named "a<LF>Deleting file b.obj"
// would otherwise print as two log lines, and escape sequences in a name
// would reach the terminal raw.
#pragma once

#include <string>

#include "../../framework/cstring.h"

// Whether `path` holds a control character (a byte below 0x20, or 0x7F)
// or a double quote: then it is written quoted.
bool NeedsQuoting(const char* path);

// NeedsQuoting for the paths of one walk, which come folder by folder:
// the folder part of the last path found to need none is remembered, and
// of a path inside that folder only what follows it is looked at.
class QuotingCheck {
public:
    explicit QuotingCheck(char separator) : m_separator(separator) {}
    bool Needs(const CString& path);

private:
    char m_separator;
    std::string m_plainFolder;  // with its trailing separator; empty for none yet
};

// `path` as git writes such paths: when NeedsQuoting, in double quotes with
// C escapes (\n, \t, \r, \" and \\ by name, other control bytes in octal,
// \033); else unchanged. Bytes from 0x80 up stay as they are: names are
// bytes, and UTF-8 ones print as the user knows them. An unquoted path
// never holds a double quote, so one that starts with a quote is quoted.
CString QuotedPath(const CString& path);
