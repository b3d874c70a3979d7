/*
 * Gathers the outcomes of a run into counters and a list of failures, and prints them as one block
 * at the end. Add puts each file that went into exactly one tally, which lets Files sum the
 * tallies without counting a file twice. Failures are kept as data and worded by Describe on
 * demand, because the printed block quotes paths while Failures returns them as they are. The free
 * functions at the end supply the wording for failures, counts and sizes.
 */
#include "run_summary.h"

#include <cstring>

#include "../engine/rules/file_category.h"
#include "../engine/run/quoted_path.h"
#include "console_text.h"
#include "platform.h"

namespace {

// How many kept paths --summary names, per reason.
const std::size_t kKeptShown = 5;

// By KeptReason; a title too long for the column is followed by a colon.
const char* const kKeptTitles[kKeptReasonCount] = {"Kept as tracked by git", "Kept, not ignored by git",
                                                   "Kept, git could not tell", "Kept as new work git does not ignore"};

void PrintRow(std::FILE* out, const char* title, const Tally& tally)
{
    // The cast matches %llu, since std::uint64_t may be a different type on some platforms.
    PrintText(out, "  %-24s %8llu %-7s %10s\n", title, static_cast<unsigned long long>(tally.count),
              tally.count == 1 ? "file" : "files", HumanSize(tally.bytes).c_str());
}

}  // namespace

void RunSummary::Add(const ActionReport& report)
{
    if (!report.attempted) {
        // The conditional yields the counter itself, not a copy, so the increment reaches the
        // member.
        ++(report.action == CleaningAction::RemoveFile ? m_notAttemptedFiles : m_notAttemptedFolders);
        return;
    }
    if (!report.ok) {
        // A file that stayed with its folder is named by the folder's failure.
        if (!report.withFolder) m_failed.push_back({report, false, "", ""});
        return;
    }
    // Set before the folder branch returns, so a run that moved only folders to the trash still
    // gets its restore hint.
    if (report.disposal == DisposalKind::Trash) m_trashed = true;
    if (report.action == CleaningAction::RemoveFolder) {
        // The two checks are independent: a build output folder taken by a rule counts in both
        // places.
        if (report.buildOutputFolder) ++m_folders;
        if (report.rule != ProfileRule::None) ++m_ruleFolders[RuleIndex(report.rule)];
        return;
    }
    // The category wins over the rule, and a file with neither counts as build output. A file that
    // has both is therefore missing from its rule's tally.
    Tally& tally = report.category                    ? m_categories[CategoryIndex(*report.category)]
                   : report.rule != ProfileRule::None ? m_ruleFiles[RuleIndex(report.rule)]
                                                      : m_buildOutputFiles;
    ++tally.count;
    tally.bytes += report.bytes;
}

std::vector<std::string> RunSummary::Failures() const
{
    std::vector<std::string> failures;
    for (const Failure& failure : m_failed) failures.push_back(Describe(failure, false));
    return failures;
}

Tally RunSummary::Files() const
{
    Tally total = m_buildOutputFiles;
    for (const Tally& tally : m_categories) {
        total.count += tally.count;
        total.bytes += tally.bytes;
    }
    for (const Tally& tally : m_ruleFiles) {
        total.count += tally.count;
        total.bytes += tally.bytes;
    }
    return total;
}

// Most rows appear only when they have something to show. The build output folders and the total
// are printed even at zero, and the recent line whenever the run has an age limit.
void RunSummary::Print(std::FILE* out) const
{
    const char* what = m_dryRun  ? (m_trash ? "Would move to the trash (dry run, nothing was changed):"
                                            : "Would delete (dry run, nothing was changed):")
                       : m_trash ? "Moved to the trash:"
                                 : "Deleted:";
    PrintText(out, "%s\n", what);
    for (const FileCategoryInfo& info : kFileCategories)
        if (m_categories[CategoryIndex(info)].count > 0) PrintRow(out, info.title, m_categories[CategoryIndex(info)]);
    PrintRules(out);
    if (m_buildOutputFiles.count > 0) PrintRow(out, "In build output folders", m_buildOutputFiles);
    // Moved whole in trash mode: one trash entry each.
    PrintText(out, "  %-24s %8llu %s\n", "Build output folders", static_cast<unsigned long long>(m_folders),
              m_folders == 1 ? "folder" : "folders");
    Tally total = Files();
    PrintText(out, "  %-24s %8llu %-7s %10s (%llu %s)\n", "Total", static_cast<unsigned long long>(total.count),
              total.count == 1 ? "file" : "files", HumanSize(total.bytes).c_str(),
              static_cast<unsigned long long>(total.bytes), total.bytes == 1 ? "byte" : "bytes");
    PrintKept(out);
    if (m_packageFolders > 0)
        PrintText(out, "  %-24s %8llu %s\n", "Kept package folders", static_cast<unsigned long long>(m_packageFolders),
                  m_packageFolders == 1 ? "folder" : "folders");
    if (m_otherFileSystems > 0)
        PrintText(out, "  %-24s %8llu %s\n", "Kept, other file system",
                  static_cast<unsigned long long>(m_otherFileSystems), m_otherFileSystems == 1 ? "folder" : "folders");
    if (m_limitsAge)
        PrintText(out, "  Kept as recent: %s, %s\n", Count(m_recentFiles, "file", "files").c_str(),
                  Count(m_recentFolders, "folder", "folders").c_str());
    for (const std::string& name : m_inUse)
        PrintText(out, "  in use: solution %s\n", QuotedPath(name.c_str()).str().c_str());
    if (m_notAttemptedFiles + m_notAttemptedFolders > 0)
        PrintText(out, "  Not attempted (stopped): %s, %s\n", Count(m_notAttemptedFiles, "file", "files").c_str(),
                  Count(m_notAttemptedFolders, "folder", "folders").c_str());
    PrintFailed(out);
    // Only once something is there to be restored.
    if (m_trashed) PrintText(out, "  To restore: %s\n", RestoreHint().c_str());
}

void RunSummary::PrintFailed(std::FILE* out) const
{
    if (m_failed.empty()) return;
    PrintText(out, "  %-24s %8zu\n", "Failed", m_failed.size());
    for (const Failure& failure : m_failed) PrintText(out, "    %s\n", Describe(failure, true).c_str());
}

// A rule with an alsoKind is listed when its bit is set in alsoKinds, whatever `modern` says; the
// other rules follow `modern` alone. One listed rule is enough to turn on grouping.
void RunSummary::GroupByRules(bool modern, unsigned alsoKinds)
{
    for (const ProfileRuleInfo& info : kProfileRules) {
        const std::size_t index = RuleIndex(info.rule);
        m_listedRules[index] = info.alsoKind ? (alsoKinds & RuleBit(info.rule)) != 0 : modern;
        if (m_listedRules[index]) m_groupsByRules = true;
    }
}

// A row per rule that took something: its files, and the folders that went whole.
void RunSummary::PrintRules(std::FILE* out) const
{
    for (const ProfileRuleInfo& info : kProfileRules) {
        const Tally& files = m_ruleFiles[RuleIndex(info.rule)];
        const unsigned long long folders = m_ruleFolders[RuleIndex(info.rule)];
        if (files.count == 0 && folders == 0) continue;
        // Without files there is no size to give, because bytes are summed for files only.
        if (files.count == 0) {
            PrintText(out, "  %-24s %8llu %s\n", info.title, folders, folders == 1 ? "folder" : "folders");
            continue;
        }
        // The line is left open so that the folder count can follow the size, as in "3.4 MiB, 2
        // folders"; the newline comes last in either case.
        PrintText(out, "  %-24s %8llu %-7s %10s", info.title, static_cast<unsigned long long>(files.count),
                  files.count == 1 ? "file" : "files", HumanSize(files.bytes).c_str());
        if (folders > 0) PrintText(out, ", %llu %s", folders, folders == 1 ? "folder" : "folders");
        PrintText(out, "\n");
    }
}

void RunSummary::AddListingFailure(const CString& path, const CString& reason)
{
    Failure failure;
    failure.report.path = path;
    failure.report.error = reason;
    failure.report.ok = false;
    // Makes Describe choose the listing wording over that of a failed action.
    failure.listing = true;
    m_failed.push_back(failure);
}

// Both wordings are stored because the path is already inside the text and cannot be quoted later.
// `described` must not be empty: Describe recognises this kind of failure by it.
void RunSummary::AddFailure(const std::string& described, const std::string& quoted)
{
    Failure failure;
    failure.report.ok = false;
    failure.described = described;
    failure.quoted = quoted;
    m_failed.push_back(failure);
}

void RunSummary::AddKept(const CString& path, KeptReason reason)
{
    // The reason is used directly as an index, so its values must stay below kKeptReasonCount and
    // in the order of kKeptTitles.
    KeptFiles& kept = m_kept[static_cast<int>(reason)];
    ++kept.count;
    // The count goes on after the list of paths is full; PrintKept needs both to tell how many it
    // leaves out.
    if (kept.first.size() < kKeptShown) kept.first.push_back(path);
}

void RunSummary::PrintKept(std::FILE* out) const
{
    for (int i = 0; i < kKeptReasonCount; ++i) {
        const KeptFiles& kept = m_kept[i];
        if (kept.count == 0) continue;
        const char* files = kept.count == 1 ? "file" : "files";
        // Titles of exactly 24 characters, such as "Kept, git could not tell", still fit the
        // column; the longer one would push its count out of line.
        if (std::strlen(kKeptTitles[i]) > 24)
            PrintText(out, "  %s: %llu %s\n", kKeptTitles[i], static_cast<unsigned long long>(kept.count), files);
        else
            PrintText(out, "  %-24s %8llu %s\n", kKeptTitles[i], static_cast<unsigned long long>(kept.count), files);
        for (const CString& path : kept.first) PrintText(out, "    %s\n", QuotedPath(path).str().c_str());
        // With 8 kept and 5 named, this prints "and 3 more".
        if (kept.count > kept.first.size())
            PrintText(out, "    and %llu more\n", static_cast<unsigned long long>(kept.count - kept.first.size()));
    }
}

// The order matters: a ready-made text comes first, as its report holds no path or error to
// describe, then a listing failure, then a failed action.
std::string RunSummary::Describe(const Failure& failure, bool quote) const
{
    if (!failure.described.empty()) return quote ? failure.quoted : failure.described;
    if (failure.listing) return DescribeListingFailure(failure.report.path, failure.report.error, quote);
    return DescribeFailure(failure.report, quote);
}

std::string DescribeListingFailure(const CString& path, const CString& reason, bool quote)
{
    const std::string shown = quote ? QuotedPath(path).str() : path.str();
    return "cannot list folder " + shown + ": " + reason.str();
}

std::string DescribeFailure(const ActionReport& report, bool quote)
{
    const std::string path = quote ? QuotedPath(report.path).str() : report.path.str();
    const char* reason = report.error;
    std::string described;
    // Checked before the action, so files and folders that could not be moved to the trash share
    // one wording.
    if (report.disposal == DisposalKind::Trash)
        described = std::string("cannot move ") + path + " to the trash: " + reason;
    else if (report.action == CleaningAction::RemoveFolder)
        described = std::string("cannot remove directory ") + path + ": " + reason;
    else
        described = std::string("cannot delete file ") + path + ": " + reason;
    return described;
}

// Zero takes the plural: "0 files".
std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string HumanSize(std::uint64_t bytes)
{
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1023.95 && unit < 5) {  // never "1024.0 KiB"
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}
