// Where a visit writes the line of each action before the action is
// attempted: the run's log.
#pragma once

#include "../../framework/cstring.h"
#include "request/action_report.h"

class LineWriter {
public:
    virtual ~LineWriter() = default;
    // Logs the line of `action` on `path`; false, and nothing is logged,
    // once the run has stopped: then the action must not be attempted.
    virtual bool WriteLine(CleaningAction action, const CString& path) = 0;
    // `path` as the lines and messages show it.
    virtual CString Shown(const CString& path) const = 0;
};
