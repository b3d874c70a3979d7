/*
 * Turns what a run reports into lines of text, kept in arrival order; the number of lines so far
 * decides when the run is asked to stop.
 */
#include "heard_outcomes.h"

#include "request/action_report.h"

namespace {

std::string Outcome(const ActionReport& report) { return report.ok ? ": ok" : ": " + report.error.str(); }

std::string WithSizes(const ActionReport& report)
{
    return (report.attempted ? Outcome(report) : ": not attempted") + " files " + std::to_string(report.files) +
           " bytes " + std::to_string(report.bytes);
}

}  // namespace

void HeardOutcomes::OnAction(const ActionReport& report)
{
    outcomes.push_back(report.path.str() + (m_detail == Detail::Sizes ? WithSizes(report) : Outcome(report)));
}

void HeardOutcomes::OnListingFailed(const CString& path, const CString& reason)
{
    outcomes.push_back("cannot list " + path.str() + ": " + reason.str());
}

bool HeardOutcomes::StopRequested() const
{
    // Failed listings count as well as actions, and with stopAfter 0 this holds before any line
    // has come.
    return stopAfter >= 0 && outcomes.size() >= static_cast<std::size_t>(stopAfter);
}
