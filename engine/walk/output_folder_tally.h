// A build output folder's figures: what the files deleted inside it held,
// summed from their reports as they arrive, and given to the folder's own
// report, which comes right after them.
#pragma once

#include <cstdint>

#include "request/action_report.h"

class OutputFolderTally {
public:
    // Counts `report` when it is a file of a build output folder that went;
    // completes it when it is the build output folder itself.
    void Count(ActionReport& report);
    // What was counted goes with no folder's report (the folder stays).
    void Forget() { m_files = m_bytes = 0; }

private:
    std::uint64_t m_files = 0;
    std::uint64_t m_bytes = 0;
};
