// A folder the walk could not list, as its listeners hear of it.
#pragma once

#include "../../framework/cstring.h"

struct UnlistedFolder {
    CString path;
    CString message;  // what tells the user so (the dialog's words)
    CString reason;   // the system's
};
