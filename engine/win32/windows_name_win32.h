// Which names Windows can hold, and which of them a Win32 path can reach.
#pragma once

#include <cstddef>

// False for a name Windows cannot hold: one with \ / : * ? " < > | or a
// control character, one ending in a dot or a blank (acted on by its path
// under the stripped name, which is a sibling), or a device name such as
// NUL or COM1.obj (acted on by its path as the device). "." and ".." are
// handled before this. What the ANSI listing of the dialog passes over.
bool IsValidWindowsName(const char* name);

// False for a name that no call can take as one name: it holds \ or /
// (read as more than one name), : (read as a stream), * or ? (read as a
// pattern), " < > | or a control character. A trailing dot or blank and a
// device name are names like any other relative to their folder's handle.
bool IsUsableWindowsName(const wchar_t* name, std::size_t length);
