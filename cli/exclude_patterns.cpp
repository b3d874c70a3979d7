#include "exclude_patterns.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "../engine/rules/folder_survey.h"
#ifdef _WIN32
#include "code_page.h"
#include "full_path.h"
#endif

namespace {

using Names = std::vector<std::string>;

#ifdef _WIN32
const bool kNamesIgnoreCase = true;
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsAbsolute(const std::string& path)
{
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive || (!path.empty() && IsSeparator(path[0]));
}
#else
const bool kNamesIgnoreCase = false;
bool IsSeparator(char c) { return c == '/'; }
bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }
#endif

// The names of `path`, without empty and "." names.
Names Split(const std::string& path)
{
    Names names;
    std::string name;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) {
            name += path[i];
            continue;
        }
        if (!name.empty() && name != ".") names.push_back(name);
        name.clear();
    }
    return names;
}

std::string Join(const Names& names, std::size_t from)
{
    std::string joined;
    for (std::size_t i = from; i < names.size(); ++i) joined += (joined.empty() ? "" : "/") + names[i];
    return joined;
}

// Whether `names` begins with all of `start`.
bool StartsWith(const Names& names, const Names& start)
{
    if (start.size() > names.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (!SameName(names[i], start[i].c_str(), kNamesIgnoreCase)) return false;
    return true;
}

#ifdef _WIN32
// The absolute spelling of `path` (the current drive and folder before a
// relative one), as the system makes it.
Names Absolute(const std::string& path)
{
    const CString full = FullPathName(path.c_str());
    return full.IsEmpty() ? Names() : Split(full.str());
}

// How DIRECTORY may be spelled absolutely.
std::vector<Names> SpellingsOf(const std::string& directory) { return {Absolute(directory)}; }

// How an absolute pattern may be spelled.
std::vector<Names> SpellingsOfPattern(const std::string& pattern, const Names&) { return {Absolute(pattern)}; }

bool HoldsEntry(const std::string& directory, const std::string& name)
{
    const std::wstring path = LongPathForm(WidePath((directory + "\\" + name).c_str()));
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
#else
bool IsGlob(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// `path` with every link resolved; empty when it cannot be.
Names Real(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    Names names = Split(real);
    std::free(real);
    return names;
}

// How DIRECTORY may be spelled absolutely: as given, after the current
// folder when relative ("." and ".." taken by their letters), and with
// every link resolved.
std::vector<Names> SpellingsOf(const std::string& directory)
{
    std::string absolute = directory;
    if (!IsAbsolute(directory)) {
        char* here = ::getcwd(nullptr, 0);
        if (here == nullptr) return {Real(directory)};
        absolute = std::string(here) + "/" + directory;
        std::free(here);
    }
    Names given;
    for (const std::string& name : Split(absolute)) {
        if (name != "..")
            given.push_back(name);
        else if (!given.empty())
            given.pop_back();
    }
    return {given, Real(directory)};
}

// How an absolute pattern may be spelled: as typed, and with the links of
// its longest start that exists (and holds no glob) resolved.
std::vector<Names> SpellingsOfPattern(const std::string&, const Names& names)
{
    std::size_t literal = 0;
    while (literal < names.size() && !IsGlob(names[literal])) ++literal;
    for (std::size_t length = literal; length > 0; --length) {
        const auto end = names.begin() + static_cast<std::ptrdiff_t>(length);
        Names real = Real("/" + Join(Names(names.begin(), end), 0));
        if (real.empty()) continue;
        real.insert(real.end(), end, names.end());
        return {names, real};
    }
    return {names};
}

bool HoldsEntry(const std::string& directory, const std::string& name)
{
    struct stat info;
    return ::lstat((directory + "/" + name).c_str(), &info) == 0;
}
#endif

std::string Shown(const CString& text) { return ShownArgument(text); }

std::string NeverMatches(const CString& typed, const std::string& why)
{
    return "--exclude " + Shown(typed) + " can never match: " + why;
}

// The path below DIRECTORY that the absolute `typed` names, anchored there
// ("Debug/", not the bare name "Debug"); false when it lies elsewhere.
bool BelowDirectory(const std::string& typed, const std::vector<Names>& directory, std::string& below)
{
    const Names names = Split(typed);
    for (const Names& spelling : SpellingsOfPattern(typed, names)) {
        for (const Names& top : directory) {
            if (top.empty() || !StartsWith(spelling, top)) continue;
            below = Join(spelling, top.size());
            if (!below.empty() && below.find('/') == std::string::npos) below += '/';
            return true;
        }
    }
    return false;
}

// Checks one pattern; rewrites it as the walk matches it.
std::string CheckOne(CString& pattern, const std::string& directory, const std::vector<Names>& spellings)
{
    const CString typed = pattern;
    std::string text = typed.str();
    if (text.empty()) return NeverMatches(typed, "the pattern is empty");
    for (const std::string& name : Split(text))
        if (name == "..") return NeverMatches(typed, "'..' names nothing below DIRECTORY");
    const std::string itself = "it is DIRECTORY itself (a pattern names what lies below it)";
    if (IsAbsolute(text)) {
        std::string below;
        if (!BelowDirectory(text, spellings, below))
            return NeverMatches(typed, "it lies outside DIRECTORY " + Shown(directory.c_str()));
        if (below.empty()) return NeverMatches(typed, itself);
        pattern = below.c_str();
        return {};
    }
    for (char& c : text)
        if (IsSeparator(c)) c = '/';
    const Names names = Split(text);
    if (names.empty()) return NeverMatches(typed, itself);
    // A path is matched from DIRECTORY down: one that starts with
    // DIRECTORY's own name matches only an entry of that name inside it.
    const Names& top = spellings.front();
    if (text.find('/') != std::string::npos && !top.empty() &&
        SameName(names.front(), top.back().c_str(), kNamesIgnoreCase) && !HoldsEntry(directory, names.front())) {
        const std::string rest = Join(names, 1);
        if (rest.empty()) return NeverMatches(typed, itself);
        return NeverMatches(typed, "a path pattern starts inside DIRECTORY " + Shown(directory.c_str()) + ": write " +
                                       Shown(rest.c_str()));
    }
    pattern = text.c_str();
    return {};
}

}  // namespace

std::string CheckExcludes(CommandLine& line)
{
    line.excludesTyped = line.excludes;
    if (line.excludes.empty()) return {};
    const std::string directory = line.options.m_strDirectory.str();
    std::vector<Names> spellings = SpellingsOf(directory);
    if (spellings.empty()) spellings.emplace_back();
    for (CString& pattern : line.excludes) {
        std::string refused = CheckOne(pattern, directory, spellings);
        if (!refused.empty()) return refused;
    }
    return {};
}
