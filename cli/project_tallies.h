// What a run over one or more DIRECTORYs took, project by project: one
// ProjectTally per DIRECTORY, each finding its projects below its own
// folder, and one table over all of them. With more than one DIRECTORY a
// project is shown as DIRECTORY/path (the DIRECTORY as given), so that two
// folders' projects of the same name stay apart.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "../framework/cstring.h"
#include "project_tally.h"

class ProjectTallies {
public:
    // One tally per DIRECTORY in `directories`, in their order.
    ProjectTallies(const std::vector<CString>& directories, char separator, bool ignoreCase, bool keepLines);

    std::size_t Count() const { return m_tallies.size(); }
    ProjectTally& Of(std::size_t directory) { return *m_tallies[directory]; }
    const ProjectTally& Of(std::size_t directory) const { return *m_tallies[directory]; }
    // The tally the actions from now on are counted in.
    void Select(std::size_t directory) { m_current = directory; }
    ProjectTally& Current() { return *m_tallies[m_current]; }

    void Add(const ActionReport& report) { Current().Add(report); }
    // Settles every tally and gathers all their rows: largest first.
    void Settle();
    const std::vector<ProjectRow>& Rows() const { return m_rows; }
    void Print(std::FILE* out, std::time_t now) const { PrintProjectTable(out, m_rows, now); }

private:
    std::vector<std::unique_ptr<ProjectTally>> m_tallies;
    std::size_t m_current = 0;
    std::vector<ProjectRow> m_rows;
};
