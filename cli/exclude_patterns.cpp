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

std::string NeverMatches(const CString& typed, const std::string& why)
{
    return "--exclude " + ShownArgument(typed) + " can never match: " + why;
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

// Checks one pattern; rewrites it as the walk matches it below
// `directory`. `elsewhere` is set, and nothing refused, for an absolute
// pattern that lies outside `directory`: it may lie inside another.
std::string CheckOne(CString& pattern, const std::string& directory, const std::vector<Names>& spellings,
                     bool& elsewhere)
{
    const CString typed = pattern;
    std::string text = typed.str();
    elsewhere = false;
    if (text.empty()) return NeverMatches(typed, "the pattern is empty");
    for (const std::string& name : Split(text))
        if (name == "..") return NeverMatches(typed, "'..' names nothing below DIRECTORY");
    const std::string itself = "it is DIRECTORY itself (a pattern names what lies below it)";
    if (IsAbsolute(text)) {
        std::string below;
        if (!BelowDirectory(text, spellings, below)) {
            elsewhere = true;
            return {};
        }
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
        return NeverMatches(typed, "a path pattern starts inside DIRECTORY " + ShownArgument(directory.c_str()) +
                                       ": write " + ShownArgument(rest.c_str()));
    }
    pattern = text.c_str();
    return {};
}

// `pattern`, as the walk of `folder` matches it, for the pattern typed at
// `typed`; a path pattern also from each folder folded into it, which
// keeps at least what the folded folder's own run would have kept.
// An absolute pattern names one place, already below `folder`.
void AddPattern(GivenFolder& folder, const CString& pattern, std::size_t typed, bool absolute)
{
    folder.excludes.push_back(pattern);
    folder.excludeOf.push_back(typed);
    std::string path = pattern.str();
    if (absolute || path.find('/') == std::string::npos) return;
    if (path.rfind("./", 0) == 0) path.erase(0, 2);
    for (const std::string& below : folder.nested) {
        std::string anchored = below;
        anchored += '/';
        anchored += path;
        folder.excludes.emplace_back(anchored.c_str());
        folder.excludeOf.push_back(typed);
    }
}

// The spellings of each folder's DIRECTORY.
std::vector<std::vector<Names>> SpellingsOfAll(const std::vector<GivenFolder>& folders)
{
    std::vector<std::vector<Names>> all;
    for (const GivenFolder& folder : folders) {
        all.push_back(SpellingsOf(folder.path.str()));
        if (all.back().empty()) all.back().emplace_back();
    }
    return all;
}

}  // namespace

std::string CheckExcludes(CommandLine& line, std::vector<GivenFolder>& folders)
{
    line.excludesTyped = line.excludes;
    const std::vector<std::vector<Names>> spellings = SpellingsOfAll(folders);
    for (std::size_t i = 0; i < line.excludes.size(); ++i) {
        bool inside = false;
        for (std::size_t f = 0; f < folders.size(); ++f) {
            CString pattern = line.excludes[i];
            bool elsewhere = false;
            std::string refused = CheckOne(pattern, folders[f].path.str(), spellings[f], elsewhere);
            if (!refused.empty()) return refused;
            if (elsewhere) continue;
            inside = true;
            AddPattern(folders[f], pattern, i, IsAbsolute(line.excludes[i].str()));
        }
        // A pattern from the config file applies where it lies; the one
        // typed for this run names a folder its user meant to keep.
        if (inside || i < line.excludesFromConfig) continue;
        if (folders.size() == 1)
            return NeverMatches(line.excludes[i], "it lies outside DIRECTORY " + ShownArgument(folders[0].path));
        return NeverMatches(line.excludes[i], "it lies outside every DIRECTORY");
    }
    return {};
}
