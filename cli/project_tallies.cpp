/*
 * Merges the rows of one tally per directory into a single sorted table, each row stamped with the
 * index of its directory.
 */
#include "project_tallies.h"

ProjectTallies::ProjectTallies(const std::vector<CString>& directories, char separator, bool ignoreCase, bool keepLines)
{
    for (const CString& directory : directories) {
        m_tallies.push_back(std::make_unique<ProjectTally>(separator, ignoreCase, keepLines));
        if (directories.size() > 1) m_tallies.back()->ShowUnder(directory.str());
    }
}

void ProjectTallies::Settle()
{
    // Emptied first, because the loop below copies every tally's rows in again.
    m_rows.clear();
    for (std::size_t directory = 0; directory < m_tallies.size(); ++directory) {
        m_tallies[directory]->Settle();
        for (const ProjectRow& row : m_tallies[directory]->Rows()) {
            m_rows.push_back(row);
            m_rows.back().directory = directory;
        }
    }
    SortProjectRows(m_rows);
}
