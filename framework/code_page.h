// The code pages of names on Windows: the one in which the ANSI file calls
// take and give names, the one the run time's multibyte functions follow,
// and the one in which a program holds its paths in 8-bit strings (the
// dialog in the ANSI code page, the command line in UTF-8).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// The code page of the names that the ANSI file calls take and give: the
// ANSI code page, or the OEM one in a program that has called
// SetFileApisToOEM. Names turn into UTF-16 and back through it.
UINT FileApiCodePage();

// The engine compares paths with _mbscmp and folds them with the run
// time's multibyte functions; they must follow the ANSI code page, in which
// the system hands the names over. It is selected before any other static
// object of a program that holds this function is built (the application
// object first of all). Each program's start-up calls it too, which keeps
// it in the program; a second call changes nothing.
void SelectAnsiMultibyteCodePage();

// From now on the program's 8-bit paths are UTF-8 (the command line):
// called once at start-up, before any path is made.
void UseUtf8Paths();
// CP_UTF8 after UseUtf8Paths(), else FileApiCodePage().
UINT PathCodePage();

// Exact conversions between UTF-16 and the 8-bit code page `codePage`:
// false when a character has no exact spelling there (no best-fit
// stand-in such as 'a' for U+0101, no '?'), or a byte sequence is no
// character of it.
bool WideFromBytes(const char* text, std::size_t length, UINT codePage, std::wstring& wide);
bool BytesFromWide(const wchar_t* wide, std::size_t length, UINT codePage, std::string& text);

// The program's 8-bit path in UTF-16 (PathCodePage); empty when it has none.
std::wstring WidePath(const char* path);
