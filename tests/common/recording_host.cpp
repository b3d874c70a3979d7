/*
 * Notes each call in the event list before acting on it, so the onReadOptions callback already
 * finds its own event there; paired wait calls bring waitDepth back to zero.
 */
#include "recording_host.h"

void RecordingHost::BeginWaitCursor()
{
    events.push_back("begin wait");
    ++waitDepth;
}

void RecordingHost::EndWaitCursor()
{
    events.push_back("end wait");
    --waitDepth;
}

void RecordingHost::ReadOptions()
{
    events.push_back("read options");
    if (onReadOptions) onReadOptions();
}

void RecordingHost::ShowMessage(const CString& text, UINT kind)
{
    events.push_back("message");
    messages.push_back({text.str(), kind});
}

void RecordingLog::Clear()
{
    m_events.push_back("clear log");
    MemoryLog::Clear();
}
