// Which names Windows can hold: the listing passes over the others, and
// no call is ever made on one.
#pragma once

// False for a name Windows cannot hold: one with \ / : * ? " < > | or a
// control character, one ending in a dot or a blank (acted on under the
// stripped name, which is a sibling), or a device name such as NUL or
// COM1.obj (acted on as the device). "." and ".." are handled before this.
bool IsValidWindowsName(const char* name);
