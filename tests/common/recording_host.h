// A host for the engine's runs in the tests: it shows no window and keeps,
// in one list, every call the run makes on it and on its log, so a test can
// check the order of the run's steps and the messages a user would have seen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "run/cleaning_log.h"
#include "run/cleaning_host.h"
#include "fs/platform_services.h"

struct ShownMessage {
    std::string text;
    UINT kind;
};

class RecordingHost : public CleaningHost {
public:
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ReadOptions() override;
    void ShowMessage(const CString& text, UINT kind) override;

    std::vector<std::string> events;
    std::vector<ShownMessage> messages;
    int waitDepth = 0;
    std::function<void()> onReadOptions;  // what the user changed just before the press
};

// A log in memory that also puts its clearing among the host's events.
class RecordingLog : public MemoryLog {
public:
    explicit RecordingLog(std::vector<std::string>& events) : m_events(events) {}
    void Clear() override;

private:
    std::vector<std::string>& m_events;
};
