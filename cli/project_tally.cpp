/*
 * Counts successful actions in one bucket per folder while the run goes on, then folds the buckets
 * into one row per project. The two stages are needed because Settle can ask the map for a
 * folder's project only after settling the map. Both stages number alike: slot 0 is for no folder,
 * and folder n sits at n + 1. The free functions sort the finished rows and turn them into text.
 */
#include "project_tally.h"

#include <algorithm>

#include "../engine/run/quoted_path.h"
#include "console_text.h"
#include "run_summary.h"

namespace {

// The widest project column before the rest of a row moves right.
const std::size_t kWidestPath = 40;

std::string Shown(const std::string& path) { return QuotedPath(path.c_str()).str(); }

std::string Built(const ProjectRow& row, std::time_t now)
{
    return row.newest == 0 ? "built at an unknown time" : "built " + TimeAgo(row.newest, now);
}

}  // namespace

// Grows the buckets on demand: folder 4 needs index 5, so the vector becomes 6 long. The reference
// holds until the next call, whose resize may move the buckets.
ProjectRow& ProjectTally::RowFor(const ActionReport& report)
{
    const int folder = m_map.FolderOfEntry(report.path.str(), report.action == CleaningAction::RemoveFolder);
    // One more row past the folders for what no listed folder holds (the
    // map sees every listing, so only the folder cleaned when its listing
    // showed nothing before).
    const std::size_t index = folder == ProjectMap::kNoFolder ? 0 : static_cast<std::size_t>(folder) + 1;
    if (m_byFolder.size() <= index) m_byFolder.resize(index + 1);
    return m_byFolder[index];
}

void ProjectTally::Add(const ActionReport& report)
{
    if (!report.attempted || !report.ok) return;
    ProjectRow& row = RowFor(report);
    // A folder adds neither bytes nor a time, so a project that lost only folders shows 0 B and
    // "-" for its age.
    if (report.action == CleaningAction::RemoveFolder) {
        ++row.folders;
    } else {
        ++row.files;
        row.bytes += report.bytes;
        row.newest = std::max(row.newest, report.modified);
    }
    if (m_keepLines) row.lines.emplace_back(report.path, report.action == CleaningAction::RemoveFolder);
}

void ProjectTally::Settle()
{
    m_map.Settle();
    // The folder cleaned, when it was listed: the first folder numbered.
    const int top = m_map.FolderCount() > 0 ? 0 : ProjectMap::kNoFolder;
    // For each project slot, the index of its row in m_rows, or -1 while it has none.
    std::vector<int> rowOf(static_cast<std::size_t>(m_map.FolderCount()) + 1, -1);
    for (std::size_t index = 0; index < m_byFolder.size(); ++index) {
        ProjectRow& part = m_byFolder[index];
        // Growing the vector up to a high folder number leaves unused buckets in between.
        if (part.files == 0 && part.folders == 0) continue;
        // Undoes the shift of RowFor: bucket 5 is folder 4, and if its project is folder 2, the
        // row is found through slot 3.
        const int project = index == 0 ? top : m_map.ProjectOf(static_cast<int>(index) - 1);
        const std::size_t slot = project == ProjectMap::kNoFolder ? 0 : static_cast<std::size_t>(project) + 1;
        int& at = rowOf[slot];
        if (at < 0) {
            at = static_cast<int>(m_rows.size());
            m_rows.emplace_back();
            m_rows.back().project = project;
            m_rows.back().path = UnderDirectory(project == ProjectMap::kNoFolder ? "." : m_map.RelativePath(project));
        }
        // Looked up after the emplace_back above, which may have moved the rows.
        ProjectRow& row = m_rows[static_cast<std::size_t>(at)];
        row.files += part.files;
        row.folders += part.folders;
        row.bytes += part.bytes;
        row.newest = std::max(row.newest, part.newest);
        for (auto& line : part.lines) row.lines.push_back(std::move(line));
    }
    // The lines have been moved out and the counts added, so a later call must not gather these
    // buckets again.
    m_byFolder.clear();
    // Sorted last, since sorting makes the indexes in rowOf stale.
    SortProjectRows(m_rows);
}

// With '/' as separator, "app" becomes "src/app" whether the directory was given as "src" or
// "src/", and "." becomes the directory itself.
std::string ProjectTally::UnderDirectory(const std::string& relative) const
{
    if (m_directory.empty()) return relative;
    if (relative == ".") return m_directory;
    const bool ends = m_directory.back() == m_map.Separator();
    return m_directory + (ends ? "" : std::string(1, m_map.Separator())) + relative;
}

std::string ProjectTally::ProjectPathOf(const std::string& path, bool folder) const
{
    return UnderDirectory(m_map.ProjectPathOf(path, folder));
}

void SortProjectRows(std::vector<ProjectRow>& rows)
{
    // The path breaks ties because std::sort does not keep the order of equal elements.
    std::sort(rows.begin(), rows.end(), [](const ProjectRow& a, const ProjectRow& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
    });
}

void PrintProjectTable(std::FILE* out, const std::vector<ProjectRow>& rows, std::time_t now)
{
    std::size_t width = 7;  // "Project"
    // The column is between 7 and 40 wide. Paths of 12 and 55 characters give 40; the longer one
    // is still printed in full, as %-*s pads but does not cut.
    for (const ProjectRow& row : rows) width = std::max(width, std::min(kWidestPath, Shown(row.path).size()));
    const int column = static_cast<int>(width);
    PrintText(out, "By project, largest first:\n");
    PrintText(out, "  %-*s %10s %13s %13s  %s\n", column, "Project", "Size", "Files", "Folders", "Last built");
    ProjectRow total;
    for (const ProjectRow& row : rows) {
        PrintText(out, "  %-*s %10s %13s %13s  %s\n", column, Shown(row.path).c_str(), HumanSize(row.bytes).c_str(),
                  Count(row.files, "file", "files").c_str(), Count(row.folders, "folder", "folders").c_str(),
                  row.newest == 0 ? "-" : TimeAgo(row.newest, now).c_str());
        total.files += row.files;
        total.folders += row.folders;
        total.bytes += row.bytes;
    }
    PrintText(out, "  %-*s %10s %13s %13s  %s\n", column, "Total", HumanSize(total.bytes).c_str(),
              Count(total.files, "file", "files").c_str(), Count(total.folders, "folder", "folders").c_str(),
              Count(rows.size(), "project", "projects").c_str());
}

// A time in the future gives negative seconds and so reads "just now".
std::string TimeAgo(std::int64_t when, std::int64_t now)
{
    const std::int64_t seconds = now - when;
    if (seconds < 60) return "just now";
    struct Unit {
        std::int64_t seconds;
        const char* one;
        const char* many;
    };
    // Each unit from twice the next smaller one up: "36 hours ago", not "1 day ago".
    const std::int64_t day = 86400;
    static const Unit units[] = {{365 * day, "year", "years"}, {30 * day, "month", "months"},
                                 {7 * day, "week", "weeks"},   {day, "day", "days"},
                                 {3600, "hour", "hours"},      {60, "minute", "minutes"}};
    for (const Unit& unit : units) {
        // Units run from largest to smallest and the first that fits wins. 36 hours is less than
        // two days, so it falls through to hours; 45 days is less than two months and becomes "6
        // weeks ago". Minutes are exempt from the doubling, so 90 seconds gives "1 minute ago".
        if (seconds < 2 * unit.seconds && unit.seconds > 60) continue;
        const std::int64_t count = seconds / unit.seconds;
        return Count(static_cast<std::uint64_t>(count), unit.one, unit.many) + " ago";
    }
    return "just now";
}

std::string DescribeProject(const ProjectRow& row, std::time_t now)
{
    return Shown(row.path) + "  " + HumanSize(row.bytes) + "  " + Built(row, now) + "  (" +
           Count(row.files, "file", "files") + ", " + Count(row.folders, "folder", "folders") + ")";
}
