/*
 * Looks up handlers along the chain of message maps and runs them for commands, and forwards wait
 * cursor requests to the application object, if there is one.
 */
#include "cmd_target.h"

#include "win_app.h"

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    // The root map holds just the end marker, and its null base ends the walk in FindMessageEntry.
    static constexpr MessageMapEntry entries[] = {MessageMapEntry{0, 0, 0, nullptr}};
    static constexpr MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base != nullptr ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->invoke != nullptr; ++entry) {
            if (entry->message != message) continue;
            // Other messages match by number alone; code and id are not compared.
            if (message == WM_COMMAND && (entry->code != code || entry->id != id)) continue;
            return entry;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT code, UINT id)
{
    const MessageMapEntry* entry = FindMessageEntry(WM_COMMAND, code, id);
    if (entry == nullptr) return false;
    entry->invoke(*this, MAKEWPARAM(id, code), 0);
    return true;
}

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
