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
    std::size_t directory = 0;            // the DIRECTORY it lies in, by its place among them
    std::string path;                     // below the folder cleaned; "." for it (ShowUnder)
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

    // A run over several DIRECTORYs shows each project as `directory`,
    // or `directory`, the separator, and its path below it.
    void ShowUnder(const std::string& directory) { m_directory = directory; }
    ProjectMap& Map() { return m_map; }
    const ProjectMap& Map() const { return m_map; }
    // An action's outcome; only what went (or would go) is counted.
    void Add(const ActionReport& report);
    // Settles the map and gathers the rows: largest first, then by path.
    void Settle();
    const std::vector<ProjectRow>& Rows() const { return m_rows; }
    // The project that entry is counted in, as the rows show it (Settle first).
    std::string ProjectPathOf(const std::string& path, bool folder) const;

    // The table of --by-project, with its total; `now` for the ages.

private:
    std::string UnderDirectory(const std::string& relative) const;

    ProjectMap m_map;
    std::string m_directory;
    bool m_keepLines;
    // By folder number; the actions whose folder the map does not know.
    std::vector<ProjectRow> m_byFolder;
    std::vector<ProjectRow> m_rows;
    ProjectRow& RowFor(const ActionReport& report);
};

// The table of --by-project over `rows`, with its total; `now` for the ages.
void PrintProjectTable(std::FILE* out, const std::vector<ProjectRow>& rows, std::time_t now);
// Largest first, then by path.
void SortProjectRows(std::vector<ProjectRow>& rows);

// "3 months ago", "just now"; `when` and `now` seconds since 1970.
std::string TimeAgo(std::int64_t when, std::int64_t now);
// "Engine2022  569.1 MiB  built 3 months ago  (143 files, 15 folders)".
std::string DescribeProject(const ProjectRow& row, std::time_t now);
