// The absolute form of a path, through GetFullPathNameA, however long.
#pragma once

#include "cstring.h"

// Empty when the system cannot make one.
CString FullPathName(const char* path);
