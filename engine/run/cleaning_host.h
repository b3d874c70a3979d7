// What a run needs from the window side: the wait cursor, the options
// read from the controls, and message boxes. The host hears the run's
// events too; by default it shows the message of a folder that could not
// be listed.
#pragma once

#include "../../framework/afx_types.h"
#include "../../framework/cstring.h"
#include "request/run_listener.h"

// Message box kinds the engine uses, with the platform's values.
enum : UINT {
    kMessageOk = 0x00000000,     // MB_OK: OK button, exclamation icon
    kMessageError = 0x00000010,  // MB_ICONERROR: OK button, stop icon
};

// A host never asks a run to stop: the dialog's run goes to its end.
class CleaningHost : public RunListener {
public:
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Copies what the user set into the options (the dialog reads its controls).
    virtual void ReadOptions() = 0;
    // Modal: returns once the user has seen the message.
    virtual void ShowMessage(const CString& text, UINT kind) = 0;

    // The message box says what the dialog always said, whatever the reason.
    void OnUnlistableFolder(const UnlistedFolder& folder) override { ShowMessage(folder.message, kMessageError); }
};
