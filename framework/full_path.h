// Paths as the system works them out on Windows: the absolute form of a
// path, and where an open handle really lies.
#pragma once

#include <windows.h>

#include "cstring.h"

// The absolute form of a path, through GetFullPathNameA, however long;
// empty when the system cannot make one.
CString FullPathName(const char* path);

// The path the system resolves an open handle to (with the "\\?\" it puts
// in front), in the code page of the ANSI file calls; empty on failure.
CString FinalPathOf(HANDLE handle);
