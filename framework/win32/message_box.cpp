/*
 * Shows a box through the application object, or an ownerless one without it.
 */
#include "message_box.h"

#include "win_app.h"

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
    return ::MessageBoxA(nullptr, text, "", type | MB_ICONEXCLAMATION);
}
