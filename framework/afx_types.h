// The handful of Win32 scalar types the portable code shares with the
// Windows build. The typedefs are identical to the platform's own, so a
// translation unit that also includes <windows.h> sees no conflict.
#pragma once

typedef int BOOL;
typedef unsigned int UINT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
