// What a run took, project by project (--by-project): the files and
// folders that went, their size and the newest modification among the
// files (when the project was last built). Counted by folder as the
// actions come, and gathered by project once the walk has ended and the
// projects are settled (ProjectMap).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "../engine/request/action_report.h"
#include "project_map.h"

struct ProjectRow {
    int project = ProjectMap::kNoFolder;  // the folder that is the project
    std::string path;                     // below the folder cleaned; "." for it
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
    std::int64_t newest = 0;  // seconds since 1970; 0 when no file's time was read
    // What goes, with `keepLines`: each path, and whether it is a folder.
    std::vector<std::pair<CString, bool>> lines;
};

class ProjectTally {
public:
    // `separator` and `ignoreCase` are the file system's; `keepLines`: each
    // path is kept for its project's list (the question's "?").
    ProjectTally(char separator, bool ignoreCase, bool keepLines) : m_map(separator, ignoreCase), m_keepLines(keepLines)
    {
    }

    ProjectMap& Map() { return m_map; }
    const ProjectMap& Map() const { return m_map; }
    // An action's outcome; only what went (or would go) is counted.
    void Add(const ActionReport& report);
    // Settles the map and gathers the rows: largest first, then by path.
    void Settle();
    const std::vector<ProjectRow>& Rows() const { return m_rows; }

    // The table of --by-project, with its total; `now` for the ages.
    void Print(std::FILE* out, std::time_t now) const;

private:
    ProjectMap m_map;
    bool m_keepLines;
    // By folder number; the actions whose folder the map does not know.
    std::vector<ProjectRow> m_byFolder;
    std::vector<ProjectRow> m_rows;
    ProjectRow& RowFor(const ActionReport& report);
};

// "3 months ago", "just now"; `when` and `now` seconds since 1970.
std::string TimeAgo(std::int64_t when, std::int64_t now);
// "Engine2022  569.1 MiB  built 3 months ago  (143 files, 15 folders)".
std::string DescribeProject(const ProjectRow& row, std::time_t now);
