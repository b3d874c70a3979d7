#include "path_pattern.h"

#include <algorithm>
#include <vector>

#include "fs/platform_file_system.h"

namespace {

std::vector<std::string> Names(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

bool HasNonAscii(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

// Where names compare in any letter case, a name or glob with letters
// beyond ASCII is matched in the platform's one case: on Windows
// "проект" keeps "Проект", as the file system takes the one for the other.
// ASCII letters are compared in any case as they come.
std::string AsCompared(const std::string& text, bool ignoreCase)
{
    return ignoreCase && HasNonAscii(text) ? InOneCase(text) : text;
}

bool SameChar(char a, char b, bool ignoreCase)
{
    if (ignoreCase) {
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    return a == b;
}

// One name against one name's glob.
bool MatchesName(const char* glob, const char* name, bool ignoreCase)
{
    for (; *glob; ++glob, ++name) {
        if (*glob == '*') {
            for (const char* rest = name;; ++rest) {
                if (MatchesName(glob + 1, rest, ignoreCase)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0' || (*glob != '?' && !SameChar(*glob, *name, ignoreCase))) return false;
    }
    return *name == '\0';
}

bool MatchesNames(const std::vector<std::string>& globs, std::size_t g, const std::vector<std::string>& names,
                  std::size_t n, bool ignoreCase)
{
    if (g == globs.size()) return n == names.size();
    if (globs[g] == "**") {
        for (std::size_t skip = n; skip <= names.size(); ++skip)
            if (MatchesNames(globs, g + 1, names, skip, ignoreCase)) return true;
        return false;
    }
    return n < names.size() && MatchesName(globs[g].c_str(), names[n].c_str(), ignoreCase) &&
           MatchesNames(globs, g + 1, names, n + 1, ignoreCase);
}

}  // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a pattern and a path, named at every call
bool MatchesPathPattern(const std::string& pattern, const std::string& relative, bool ignoreCase)
{
    std::string glob = AsCompared(pattern, ignoreCase);
    if (glob.compare(0, 2, "./") == 0) glob.erase(0, 2);
    // A bare name needs only the last name: no copy of a deep tree's path.
    if (glob.find('/') == std::string::npos) {
        const std::size_t slash = relative.rfind('/');
        const std::string name = AsCompared(relative.substr(slash == std::string::npos ? 0 : slash + 1), ignoreCase);
        return !name.empty() && MatchesName(glob.c_str(), name.c_str(), ignoreCase);
    }
    std::vector<std::string> names = Names(AsCompared(relative, ignoreCase));
    return !names.empty() && MatchesNames(Names(glob), 0, names, 0, ignoreCase);
}
