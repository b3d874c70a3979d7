// The application object: runs the main dialog modally and ends the
// program when it closes.
#pragma once

#include "afxwin.h"

class CTarnwickApp : public CWinApp {
public:
    // No name of its own: the application is named after its executable.
    CTarnwickApp();

    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};
