// tarnwick --older-than DURATION: recent files and build output folders
// with anything recent inside stay; the durations it takes, and the
// calendar arithmetic of months and years.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "duration.h"
#include "temp_tree.h"
#include "tarnwick_process.h"

namespace {

const std::time_t kDay = 24 * 3600;

struct AgedEntry {
    const char* path;  // a trailing '/' makes a folder
    int daysAgo;       // negative: in the future
};

// Creates the entries, then gives each its time: deepest first, so that
// creating a child does not bump a folder's time afterwards.
void MakeAged(const TempTree& tree, const std::vector<AgedEntry>& entries)
{
    for (const AgedEntry& entry : entries) {
        std::string path = entry.path;
        if (path.back() == '/')
            tree.folder(path);
        else
            tree.file(path);
    }
    const std::time_t now = std::time(nullptr);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::string path = it->path;
        if (path.back() == '/') path.pop_back();
        SetModified(tree.path(path), now - it->daysAgo * kDay);
    }
}

}  // namespace

TEST(AgeLimitTest, RecentFilesAndFoldersWithAnythingRecentInsideStay)
{
    TempTree tree;
    // clang-format off
    MakeAged(tree, {
                       {"old.obj", 40},
                       {"new.obj", 1},
                       {"future.obj", -3},
                       {"src/", 0},  // a walked folder's own time does not matter
                       {"src/old.pdb", 400},
                       {"a/Debug/", 40},  // old through and through: goes
                       {"a/Debug/x.txt", 41},
                       {"a/Debug/sub/", 45},
                       {"a/Debug/sub/y.txt", 50},
                       {"b/Debug/", 40},  // one recent file deep inside keeps it all
                       {"b/Debug/x.txt", 41},
                       {"b/Debug/sub/", 45},
                       {"b/Debug/sub/deep/", 45},
                       {"b/Debug/sub/deep/y.txt", 2},
                       {"c/Release/", 3},  // just emptied or filled: the folder itself is recent
                       {"c/Release/x.txt", 60},
                       {"d/Release/", 60},  // a recent subfolder
                       {"d/Release/sub/", 5},
                       {"d/Release/sub/x.txt", 60},
                   });
    // clang-format on
    ProcessResult result = RunTarnwick({"--older-than", "30d", tree.root()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = SplitLines(result.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Deleting file " + tree.path("a/Debug/sub/y.txt"),
                                               "Deleting file " + tree.path("a/Debug/x.txt"),
                                               "Deleting file " + tree.path("old.obj"),
                                               "Deleting file " + tree.path("src/old.pdb"),
                                               "Removing directory " + tree.path("a/Debug")}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a/", "b/", "b/Debug/", "b/Debug/sub/", "b/Debug/sub/deep/",
                                                        "b/Debug/sub/deep/y.txt", "b/Debug/x.txt", "c/", "c/Release/",
                                                        "c/Release/x.txt", "d/", "d/Release/", "d/Release/sub/",
                                                        "d/Release/sub/x.txt", "future.obj", "new.obj", "src/"}));
}

// What the limit kept: the files the run would have taken, and the build
// output folders kept whole (what lies inside them is not counted again).
TEST(AgeLimitTest, TheSummaryAndTheJsonSayWhatTheLimitKept)
{
    TempTree tree;
    // clang-format off
    MakeAged(tree, {
                       {"old.obj", 40},
                       {"new.obj", 1},
                       {"new.cpp", 1},  // no by-product: not kept by the limit
                       {"a/Debug/", 40},
                       {"a/Debug/x.txt", 2},
                       {"a/Debug/y.txt", 2},
                       {"b/Release/", 3},
                   });
    // clang-format on
    ProcessResult text = RunTarnwick({"--dry-run", "--summary", "--older-than", "30d", tree.root()});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.err.find("  Total                           1 file           1 B (1 byte)\n"
                            "  Kept as recent: 1 file, 2 folders\n"),
              std::string::npos)
        << text.err;
    ProcessResult json = RunTarnwick({"--json", "--older-than", "30d", tree.root()});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(",\"recent_files\":1,\"recent_folders\":2,\"other_file_systems\":0,\"package_folders\":0}"),
              std::string::npos)
        << json.out;
    // Without the limit, the row is not there at all.
    ProcessResult none = RunTarnwick({"--dry-run", "--summary", tree.root()});
    EXPECT_EQ(none.err.find("Kept as recent"), std::string::npos) << none.err;
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"a/", "a/Debug/", "a/Debug/x.txt", "a/Debug/y.txt", "b/",
                                                        "b/Release/", "new.cpp", "new.obj"}));
}

TEST(AgeLimitTest, TheLimitCountsFromNowInEachUnit)
{
    TempTree tree;
    MakeAged(tree, {{"h3.obj", 0}, {"d10.obj", 10}, {"d20.obj", 20}, {"d100.obj", 100}, {"d800.obj", 800}});
    SetModified(tree.path("h3.obj"), std::time(nullptr) - 3 * 3600);
    // clang-format off
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"1y", {"d800.obj"}},
        {"2mo", {"d100.obj"}},
        {"2w", {"d20.obj"}},
        {"5d", {"d10.obj"}},
        {"2h", {"h3.obj"}},
    };
    // clang-format on
    for (const auto& [limit, goes] : cases) {
        ProcessResult result = RunTarnwick({"--older-than", limit, tree.root()});
        ASSERT_EQ(result.status, 0) << limit << ": " << result.err;
        std::vector<std::string> expected;
        for (const std::string& name : goes) expected.push_back("Deleting file " + tree.path(name));
        EXPECT_EQ(SplitLines(result.out), expected) << limit;
    }
    EXPECT_TRUE(tree.listing().empty());
}

TEST(AgeLimitTest, BadDurationsAreRefusedAndTouchNothing)
{
    TempTree tree;
    tree.file("a.obj");
    for (const char* bad :
         {"",         "d",       "30",  "30x",  "30D",  "0d",   "-1d", "+1d", "3.5d", "30 d", " 30d", "30dd",
          "1000000d", "100001d", "07d", "1e3d", "6mo ", "6mon", "6Mo", "6mm", "6ho",  "mo",   "0mo"}) {
        ProcessResult result = RunTarnwick({"--older-than", bad, tree.root()});
        EXPECT_EQ(result.status, 2) << bad;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  std::string("tarnwick: bad DURATION '") + bad +
                      "': a whole number and h, d, w, mo or y (30d, 12h, 2w, 6mo, 1y) (try 'tarnwick --help')\n");
    }
    ProcessResult missing = RunTarnwick({tree.root(), "--older-than"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tarnwick: option '--older-than' needs a DURATION (try 'tarnwick --help')\n");
    EXPECT_TRUE(tree.exists("a.obj"));
}

namespace {

// Runs the rest of a test in the time zone `zone`.
class InZone {
public:
    explicit InZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~InZone()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

std::time_t Local(int year, int month, int day, int hour)
{
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

}  // namespace

TEST(DurationTest, MonthsAndYearsGoBackInTheCalendar)
{
    InZone zone("CET-1CEST,M3.5.0,M10.5.0/3");  // daylight saving time from March to October
    struct Case {
        const char* text;
        std::time_t from;
        std::time_t expected;
    };
    const std::time_t now = Local(2024, 3, 31, 12);
    const Case cases[] = {
        {"1mo", now, Local(2024, 2, 29, 12)},  // clamped to the shorter month, leap day
        {"6mo", now, Local(2023, 9, 30, 12)},
        {"13mo", now, Local(2023, 2, 28, 12)},
        {"3mo", Local(2024, 1, 15, 8), Local(2023, 10, 15, 8)},  // across the year and a change of offset
        {"1y", Local(2024, 2, 29, 12), Local(2023, 2, 28, 12)},
        {"4y", Local(2024, 2, 29, 12), Local(2020, 2, 29, 12)},
        {"2w", now, now - 14 * kDay},  // exact spans, whatever the offset did
        {"30d", now, now - 30 * kDay},
        {"12h", now, now - 12 * 3600},
    };
    for (const Case& c : cases) {
        Duration duration;
        ASSERT_TRUE(ParseDuration(c.text, duration)) << c.text;
        EXPECT_EQ(MomentBefore(c.from, duration), c.expected) << c.text;
    }
}

// "m" alone could be minutes as well as months: never read as either.
TEST(DurationTest, MAloneIsAmbiguous)
{
    Duration duration;
    for (const char* text : {"90m", "1m", "100000m"}) {
        EXPECT_FALSE(ParseDuration(text, duration)) << text;
        EXPECT_TRUE(IsAmbiguousMonths(text)) << text;
    }
    // Not a number and "m": the message for any bad DURATION.
    for (const char* text : {"m", "0m", "07m", "1000000m", "6mm", "6M", "6mo", "6h"})
        EXPECT_FALSE(IsAmbiguousMonths(text)) << text;
}
