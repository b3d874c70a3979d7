// AfxMessageBox: a modal box captioned with the application name and owned
// by the main window. A box of OK buttons without an icon of its own gets
// the exclamation mark (MB_OK alone: OK and exclamation).
// Departs from the function it imitates: no overload that takes a string
// resource id; the help id is accepted and ignored.
#pragma once

#include <windows.h>

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
