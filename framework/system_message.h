// The system's own words for a Win32 error code.
#pragma once

#include <windows.h>

#include "cstring.h"

// Its text for `error`, without its line end; "error N" when it has none.
CString SystemMessage(DWORD error);
