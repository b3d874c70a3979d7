// A listener for the fault tests: what the command line hears of a run,
// one line per report, in the order they came. Each action is "PATH: ok"
// or "PATH: REASON", each folder whose listing failed "cannot list PATH:
// REASON". With Detail::Sizes an action that a stop kept from starting is
// "PATH: not attempted", and every action line ends in its figures
// (" files N bytes M").
#pragma once

#include <string>
#include <vector>

#include "request/run_listener.h"

class HeardOutcomes : public RunListener {
public:
    enum class Detail { Outcome, Sizes };

    explicit HeardOutcomes(Detail detail = Detail::Outcome) : m_detail(detail) {}

    void OnAction(const ActionReport& report) override;
    void OnListingFailed(const CString& path, const CString& reason) override;
    // Once `stopAfter` lines have come; never while it is negative.
    bool StopRequested() const override;

    std::vector<std::string> outcomes;
    int stopAfter = -1;

private:
    Detail m_detail;
};
