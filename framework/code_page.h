// The code pages of names on Windows: the one in which the ANSI file calls
// take and give names, and the one the run time's multibyte functions
// follow.
#pragma once

#include <windows.h>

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
