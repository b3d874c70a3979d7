// CCmdTarget: the root of every class that owns a message map (windows and
// the application object), and the wait cursor that the application shows.
// Departs from the class it imitates: no automation or OLE support; the
// map is searched by FindMessageEntry and run by the window that got the
// message.
#pragma once

#include <windows.h>

#include "message_map.h"

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // The first entry for this message, searched in this class's map in the
    // order written, then in each base class's map. For WM_COMMAND the
    // notification code and the id must match as well.
    const MessageMapEntry* FindMessageEntry(UINT message, UINT code, UINT id) const;
    // Runs the entry for a command (WM_COMMAND code and id) if there is one.
    bool OnCmdMsg(UINT code, UINT id);

    // The application's wait cursor; each Begin is matched by one End.
    void BeginWaitCursor();
    void EndWaitCursor();

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};
