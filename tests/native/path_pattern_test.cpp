// The globs of --exclude, against the paths below the folder cleaned.
#include <gtest/gtest.h>

#include "rules/path_pattern.h"

namespace {

struct PatternCase {
    const char* pattern;
    const char* path;
    bool matches;
    bool ignoreCase = false;
};

// clang-format off
const PatternCase kCases[] = {
    // A bare name matches the last name at any depth, never a folder above it.
    {"*.pdb", "x64/Debug/App.pdb", true},      {"*.pdb", "App.pdb", true},
    {"*.pdb", "App.pdb/readme.txt", false},    {"App.pdb", "x/App.pdb", true},
    {"third", "third", true},                  {"third", "lib/third", true},
    {"third", "third/vendor.lib", false},      {"?.obj", "a.obj", true},
    {"?.obj", "ab.obj", false},                {"*", "anything/at/all", true},
    // A path is matched from the folder cleaned, '*' within one name only.
    {"x64/Debug", "x64/Debug", true},          {"x64/Debug", "App/x64/Debug", false},
    {"x64/*", "x64/Debug", true},              {"x64/*", "x64/Debug/App.exe", false},
    {"*/Debug", "App/Debug", true},            {"*/Debug", "App/x64/Debug", false},
    // '**' for any number of names, none included.
    {"x64/Debug/**", "x64/Debug", true},       {"x64/Debug/**", "x64/Debug/a/b.obj", true},
    {"**/Debug", "Debug", true},               {"**/Debug", "a/b/Debug", true},
    {"**/Debug", "a/b/Debug/c", false},        {"src/**/gen/*.res", "src/gen/v.res", true},
    {"src/**/gen/*.res", "src/a/b/gen/v.res", true}, {"src/**/gen/*.res", "src/a/gen/x/v.res", false},
    // A leading "./" or "/" and a trailing '/' change nothing.
    {"./third/Win32", "third/Win32", true},    {"/third/Win32", "third/Win32", true},
    {"third/Win32/", "third/Win32", true},
    // Letter case, where the file system ignores it.
    {"*.PDB", "a.pdb", false},                 {"*.PDB", "a.pdb", true, true},
    {"X64/debug/**", "x64/Debug/a", true, true},
};
// clang-format on

class PathPatternTest : public ::testing::TestWithParam<PatternCase> {};

}  // namespace

TEST_P(PathPatternTest, MatchesAsTheManualPageSays)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(MatchesPathPattern(c.pattern, c.path, c.ignoreCase), c.matches) << c.pattern << " on " << c.path;
}

INSTANTIATE_TEST_SUITE_P(Globs, PathPatternTest, ::testing::ValuesIn(kCases));
