// What a run did, counted as it goes: files per category and inside build
// output folders, the folders removed, and every failure by name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../engine/request/action_report.h"
#include "../engine/rules/file_category.h"
#include "tracked_files.h"
#include "../engine/request/profile_rule.h"

struct Tally {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

class RunSummary {
public:
    // `limitsAge`: the run has an age limit, and the block says what it kept.
    RunSummary(bool dryRun, bool trash, bool limitsAge = false)
        : m_dryRun(dryRun), m_trash(trash), m_limitsAge(limitsAge)
    {
    }

    void Add(const ActionReport& report);
    // A folder that could not be listed, or whose listing failed part way.
    void AddListingFailure(const CString& path, const CString& reason);
    // A failure that is no action's: `described` with its path as it is,
    // `quoted` with it quoted as in the lines.
    void AddFailure(const std::string& described, const std::string& quoted);
    // A file the guard kept (TrackedFiles).
    void AddKept(const CString& path, KeptReason reason);
    std::uint64_t Kept(KeptReason reason) const { return m_kept[static_cast<int>(reason)].count; }
    // What the age limit kept: a file, or a build output folder whole.
    void AddKeptAsRecent(bool folder) { ++(folder ? m_recentFolders : m_recentFiles); }
    std::uint64_t RecentFiles() const { return m_recentFiles; }
    std::uint64_t RecentFolders() const { return m_recentFolders; }
    // A package manager's folder the run did not enter.
    void AddKeptPackageFolder() { ++m_packageFolders; }
    std::uint64_t KeptPackageFolders() const { return m_packageFolders; }
    // A folder of another file system, not entered.
    void AddKeptOtherFileSystem() { ++m_otherFileSystems; }
    std::uint64_t OtherFileSystems() const { return m_otherFileSystems; }
    // A solution whose caches stayed because an IDE has it open.
    void AddInUse(const CString& name) { m_inUse.push_back(name.str()); }
    // The rules the JSON summary lists: every --modern row with `modern`,
    // and the --also kinds (RuleBit) asked for.
    void GroupByRules(bool modern, unsigned alsoKinds);

    // By the classifier's category, in its order (kFileCategories).
    const Tally& Category(std::size_t index) const { return m_categories[index]; }
    const Tally& BuildOutputFiles() const { return m_buildOutputFiles; }
    // By the profile's rule, in its order (kProfileRules).
    const Tally& RuleFiles(std::size_t index) const { return m_ruleFiles[index]; }
    std::uint64_t RuleFolders(std::size_t index) const { return m_ruleFolders[index]; }
    bool ListsRule(std::size_t index) const { return m_listedRules[index]; }
    bool GroupsByRules() const { return m_groupsByRules; }
    const std::vector<std::string>& InUse() const { return m_inUse; }
    std::uint64_t Folders() const { return m_folders; }
    Tally Files() const;
    // The files and folders whose lines a stop kept from being attempted.
    std::uint64_t NotAttemptedFiles() const { return m_notAttemptedFiles; }
    std::uint64_t NotAttemptedFolders() const { return m_notAttemptedFolders; }
    // Each failure described with its path as it is (for the JSON, which
    // escapes it itself).
    std::vector<std::string> Failures() const;
    bool DryRun() const { return m_dryRun; }
    bool Trash() const { return m_trash; }

    // The block of --summary.
    void Print(std::FILE* out) const;

private:
    bool m_dryRun;
    bool m_trash;
    bool m_limitsAge;
    bool m_trashed = false;  // something went to the trash
    std::uint64_t m_recentFiles = 0;
    std::uint64_t m_recentFolders = 0;
    std::uint64_t m_packageFolders = 0;
    std::uint64_t m_otherFileSystems = 0;
    Tally m_categories[kFileCategoryCount];
    Tally m_buildOutputFiles;
    std::uint64_t m_folders = 0;
    std::uint64_t m_notAttemptedFiles = 0;
    std::uint64_t m_notAttemptedFolders = 0;
    Tally m_ruleFiles[kProfileRuleCount];
    std::uint64_t m_ruleFolders[kProfileRuleCount] = {};
    bool m_listedRules[kProfileRuleCount] = {};
    bool m_groupsByRules = false;
    std::vector<std::string> m_inUse;
    // In the order they happened; `listing` for a folder that could not be
    // listed (its path and reason in `report`), else a failed action.
    struct Failure {
        ActionReport report;
        bool listing = false;
        std::string described, quoted;  // for a failure that is no action's
    };
    // What the guard kept, by reason: how many, and the first few paths.
    struct KeptFiles {
        std::uint64_t count = 0;
        std::vector<CString> first;
    };
    KeptFiles m_kept[kKeptReasonCount];
    void PrintKept(std::FILE* out) const;
    void PrintFailed(std::FILE* out) const;
    std::string Describe(const Failure& failure, bool quote) const;
    void PrintRules(std::FILE* out) const;
    std::vector<Failure> m_failed;
};

// "cannot delete file P: reason" and its kin, for a failed action; with
// `quote`, P quoted as in the log lines when it needs it (QuotedPath).
std::string DescribeFailure(const ActionReport& report, bool quote);
// "cannot list folder P: reason", P quoted as DescribeFailure quotes it.
std::string DescribeListingFailure(const CString& path, const CString& reason, bool quote);

// 512 B, 1.5 KiB, 12.0 MiB, 3.2 GiB...
std::string HumanSize(std::uint64_t bytes);

// "1 file", "3 files".
std::string Count(std::uint64_t count, const char* one, const char* many);
