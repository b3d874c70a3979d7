// The command line's flag, help and usage cases, one table for both of its
// suites: tarnwick on Linux (tests/native/cli_test.cpp) and tarnwick-cli.exe
// under Wine (tests/win32/cli_test.cpp). Each suite runs every case with its
// own way of starting the program; what differs between the two platforms
// (the command's name, line ends, "/?") is said here once.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli_cases {

#ifdef _WIN32
inline const std::string kCommand = "tarnwick-cli";
inline const std::string kLineEnd = "\r\n";
#else
inline const std::string kCommand = "tarnwick";
inline const std::string kLineEnd = "\n";
#endif

// A small project tree with one file of every category, a source file and
// the two build output folders; names relative to the tree, '/' between them.
inline const std::vector<std::string> kProjectFiles = {"a.obj", "b.pdb",    "c.bsc",       "d.map",        "e.exe",
                                                       "f.scc", "keep.cpp", "Debug/x.txt", "Release/y.txt"};
// The project's listing when a run has changed nothing.
inline const std::vector<std::string> kWholeProject = {"Debug/", "Debug/x.txt", "Release/", "Release/y.txt",
                                                       "a.obj",  "b.pdb",       "c.bsc",    "d.map",
                                                       "e.exe",  "f.scc",       "keep.cpp"};

// What a run prints on standard output, one line per action.
enum class Lines {
    Deletions,  // "Deleting file PATH" and "Removing directory PATH", at least one
    Previews,   // "Would delete file PATH" and "Would remove directory PATH", at least one
    None,       // nothing at all
};

struct FlagCase {
    const char* name;
    std::vector<std::string> flags;  // DIRECTORY comes after them
    std::vector<std::string> left;   // the project's listing after the run
    Lines lines;
};

// clang-format off
inline const FlagCase kFlagCases[] = {
    {"Defaults", {}, {"keep.cpp"}, Lines::Deletions},
    {"NoRelease", {"--no-release"}, {"Release/", "Release/y.txt", "keep.cpp"}, Lines::Deletions},
    {"NoDebug", {"--no-debug"}, {"Debug/", "Debug/x.txt", "keep.cpp"}, Lines::Deletions},
    {"NoFolders", {"--no-debug", "--no-release"}, {"Debug/", "Debug/x.txt", "Release/", "Release/y.txt", "keep.cpp"}, Lines::Deletions},
    {"KeepEmpty", {"--keep-empty"}, {"Debug/", "Release/", "keep.cpp"}, Lines::Deletions},
    {"SkipCompiling", {"--skip", "compiling"}, {"c.bsc", "keep.cpp"}, Lines::Deletions},
    {"SkipDebugging", {"--skip", "debugging"}, {"b.pdb", "keep.cpp"}, Lines::Deletions},
    {"SkipLinking", {"--skip", "linking"}, {"d.map", "keep.cpp"}, Lines::Deletions},
    {"SkipOutput", {"--skip", "output"}, {"e.exe", "keep.cpp"}, Lines::Deletions},
    {"SkipIntermediate", {"--skip", "intermediate"}, {"a.obj", "keep.cpp"}, Lines::Deletions},
    {"SkipOther", {"--skip", "other"}, {"f.scc", "keep.cpp"}, Lines::Deletions},
    {"SkipTwoCategories", {"--skip", "output", "--skip", "other"}, {"e.exe", "f.scc", "keep.cpp"}, Lines::Deletions},
    {"SkipSeveral", {"--skip", "output", "--keep-empty", "--skip", "other"}, {"Debug/", "Release/", "e.exe", "f.scc", "keep.cpp"}, Lines::Deletions},
    {"DryRun", {"-n"}, kWholeProject, Lines::Previews},
    // The same options in the other spellings of the option syntax.
    {"SkipWithEquals", {"--skip=output"}, {"e.exe", "keep.cpp"}, Lines::Deletions},
    {"UniquePrefixes", {"--keep-e", "--sk", "other", "--no-d"}, {"Debug/", "Debug/x.txt", "Release/", "f.scc", "keep.cpp"}, Lines::Deletions},
    {"EqualsAndPrefixes", {"--skip=output", "--sk", "other", "--keep-e"}, {"Debug/", "Release/", "e.exe", "f.scc", "keep.cpp"}, Lines::Deletions},
    {"OlderThanWithEquals", {"--older-than=1d"}, kWholeProject, Lines::None},
    {"BundledShortOptions", {"-nq"}, kWholeProject, Lines::None},
    {"Quiet", {"--quiet", "--keep-empty"}, {"Debug/", "Release/", "keep.cpp"}, Lines::None},
};
// clang-format on

// Names a case in the test's messages.
inline void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

// The first line of the help.
inline const std::string kUsageLine = "usage: " + kCommand + " [OPTION]... DIRECTORY...";
// What the help must name: every option, every category, the log file's
// name, each unit of DURATION, and an example to type.
// clang-format off
inline const std::vector<std::string> kHelpWords = {
    "-n, --dry-run", "--trash", "--older-than DURATION", "--summary", "--json", "--no-release", "--no-debug",
    "--keep-empty", "--skip CATEGORY", "--log-file", "--no-config", "--help", "--version", "compiling", "debugging", "linking",
    "output", "intermediate", "other", "Cleaning Log.txt", "30d", "12h", "2w", "6mo", "1y",
    "--git PATH", "--git-timeout SECONDS", "example: " + kCommand + " "};
// clang-format on
// Each gives the help that --help gives; on Windows "/?" as well.
#ifdef _WIN32
inline const std::vector<std::string> kHelpFlags = {"-h", "--he", "/?"};
#else
inline const std::vector<std::string> kHelpFlags = {"-h", "--he"};
#endif
inline const std::vector<std::string> kVersionFlags = {"--version", "-V", "--vers"};
// What each of them prints.
inline const std::string kVersionOutput = kCommand + " 1.3.0.1" + kLineEnd + "License: MIT" + kLineEnd;

// Stands for the tree's root in the usage cases, arguments and messages.
inline const std::string kDirectory = "<DIRECTORY>";

struct UsageCase {
    std::vector<std::string> arguments;
    std::string message;  // after the program's name, before the hint
};

// Each one exits 2 with its message and the hint, writes nothing on
// standard output and touches nothing.
inline const std::vector<UsageCase> kUsageCases = {
    {{}, "no DIRECTORY given"},
    {{"--no-debug"}, "no DIRECTORY given"},
    {{"--bogus", kDirectory}, "unknown option '--bogus'"},
    {{kDirectory, "-x"}, "unknown option '-x'"},
    {{"-x", kDirectory}, "unknown option '-x'"},
    {{"--skip"}, "option '--skip' needs a CATEGORY"},
    {{kDirectory, "--skip"}, "option '--skip' needs a CATEGORY"},
    {{"--skip", "bogus", kDirectory}, "unknown category 'bogus'"},
    {{"--skip", "sources", kDirectory}, "unknown category 'sources'"},
    {{"--skip", "Output", kDirectory}, "unknown category 'Output'"},
    {{"--skip", ".obj", kDirectory}, "unknown category '.obj'"},
    {{"--dry-run=yes", kDirectory}, "option '--dry-run' takes no value"},
    {{"--trash=yes", kDirectory}, "option '--trash' takes no value"},
    {{"--no", kDirectory}, "option '--no' is ambiguous"},
    {{"-nx", kDirectory}, "unknown option '-x'"},
    {{kDirectory, "--older-than"}, "option '--older-than' needs a DURATION"},
    {{"--older-than=", kDirectory}, "bad DURATION '': a whole number and h, d, w, mo or y (30d, 12h, 2w, 6mo, 1y)"},
    {{"--older-than", "3x", kDirectory},
     "bad DURATION '3x': a whole number and h, d, w, mo or y (30d, 12h, 2w, 6mo, 1y)"},
    {{"--older-than", "90m", kDirectory}, "'90m' is ambiguous: write 90mo for months, or use hours (h)"},
    {{"--skip=", kDirectory}, "unknown category ''"},
    {{""}, "DIRECTORY is empty"},
    {{"--git", "", kDirectory}, "option '--git' needs a PATH, not an empty one"},
    {{kDirectory, "--git"}, "option '--git' needs a PATH"},
    {{"--git-timeout", "0", kDirectory}, "bad --git-timeout '0': a whole number of seconds from 1 to 86400"},
    {{"--git-timeout=86401", kDirectory}, "bad --git-timeout '86401': a whole number of seconds from 1 to 86400"},
    {{"--git-timeout", "1m", kDirectory}, "bad --git-timeout '1m': a whole number of seconds from 1 to 86400"},
    {{"--keep-empty", "--", ""}, "DIRECTORY is empty"},
    {{kDirectory, ""}, "DIRECTORY is empty"},
    {{"", kDirectory}, "DIRECTORY is empty"},
};

// `text` with every kDirectory in it replaced by `directory`.
inline std::string WithDirectory(std::string text, const std::string& directory)
{
    for (std::size_t at = text.find(kDirectory); at != std::string::npos;
         at = text.find(kDirectory, at + directory.size()))
        text.replace(at, kDirectory.size(), directory);
    return text;
}

inline std::vector<std::string> WithDirectory(std::vector<std::string> arguments, const std::string& directory)
{
    for (std::string& argument : arguments) argument = WithDirectory(argument, directory);
    return arguments;
}

// Standard error after a usage case.
inline std::string UsageError(const UsageCase& c, const std::string& directory)
{
    return kCommand + ": " + WithDirectory(c.message, directory) + " (try '" + kCommand + " --help')" + kLineEnd;
}

// How a line of the case's output starts: its action, then a path inside
// `root`, which `separator` follows.
inline bool IsActionLine(const std::string& line, Lines lines, const std::string& root, char separator)
{
    const bool preview = lines == Lines::Previews;
    const std::string inside = root + separator;
    for (const char* action : {preview ? "Would delete file " : "Deleting file ",
                               preview ? "Would remove directory " : "Removing directory "})
        if (line.rfind(action + inside, 0) == 0) return true;
    return false;
}

}  // namespace cli_cases
