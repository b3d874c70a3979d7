// Paths as the system works them out on Windows: the absolute form of a
// path, and where an open handle really lies.
#pragma once

#include <windows.h>

#include <string>

#include "cstring.h"

// The absolute form of a path in the program's path code page
// (code_page.h), however long; empty when the system cannot make one.
CString FullPathName(const char* path);
// The same in UTF-16, as the system gives it.
std::wstring FullPathWide(const std::wstring& path);

// The path the system resolves an open handle to (with the "\\?\" it puts
// in front), in the program's path code page; empty on failure.
CString FinalPathOf(HANDLE handle);
// The same in UTF-16, as the system gives it.
std::wstring FinalPathWide(HANDLE handle);

// The full path `path` in the form that any length takes ("\\?\C:\..."
// or "\\?\UNC\server\share\...") once it is too long for the ordinary
// form; as it is when it is short enough or already in such a form.
std::wstring LongPathForm(const std::wstring& path);
