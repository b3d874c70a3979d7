// The eleven values that drive one cleaning run. The dialog binds each to
// one of its controls; the command line fills them from its flags.
#pragma once

#include "../../framework/afx_types.h"
#include "../../framework/cstring.h"

struct CleaningOptions {
    BOOL m_bCleanDebug = 1;
    BOOL m_bKeepEmptyFolders = 0;
    BOOL m_bCleanRelease = 1;
    CString m_strDirectory;
    BOOL m_bIntermediateFiles = 1;
    BOOL m_bDebuggingFiles = 1;
    BOOL m_bCompilingFiles = 1;
    BOOL m_bLinkingFiles = 1;
    BOOL m_bOutputFiles = 1;
    BOOL m_bOtherFiles = 1;
    BOOL m_bLogToFile = 0;
};
