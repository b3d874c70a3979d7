#include "cleaning_rules.h"

#include <cstring>
#include <string>

#include "fs/platform_file_system.h"

namespace {
const char* const kVersionControlFolders[] = {".git", ".hg", ".svn", ".bzr", "_darcs", ".jj", "CVS"};

// Symmetric in `a` and `b`: swapping them cannot change the answer.
// clang-format off
bool SameName(const char* a, const char* b, std::size_t length, bool ignoreCase)  // NOLINT(bugprone-easily-swappable-parameters)
// clang-format on
{
    for (std::size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (ignoreCase) {
            // The names are ASCII: folding ASCII letters decides them in any code page.
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) return false;
    }
    return true;
}

// Where the file system ignores case it does so as it does for any name:
// on Windows in the Unicode sense, so that no spelling it takes for the
// same name passes for another.
bool SameNameAsTheSystem(const char* a, std::size_t aLength, const char* b, std::size_t bLength, bool ignoreCase)
{
    if (ignoreCase) return SameNameInAnyCase(a, aLength, b, bLength);
    return aLength == bLength && SameName(a, b, aLength, false);
}

bool IsVersionControlName(const char* name, std::size_t length, bool ignoreCase)
{
    for (const char* candidate : kVersionControlFolders)
        if (SameNameAsTheSystem(name, length, candidate, std::strlen(candidate), ignoreCase)) return true;
    return false;
}
}  // namespace

CleaningRules::CleaningRules(const CleaningOptions& options, const RunModes& modes, char separator, bool ignoreCase)
    : m_options(options), m_modes(modes), m_separator(separator), m_ignoreCase(ignoreCase)
{
}

const FileCategoryInfo* CleaningRules::CategoryToClean(const std::string& name) const
{
    const FileCategoryInfo* info = ClassifyName(name);
    return info != nullptr && (m_options.*(info->option)) ? info : nullptr;
}

// With both switches off every subfolder is walked, so the file categories
// still apply in the whole tree.
bool CleaningRules::IsBuildOutputFolder(const CString& path) const
{
    if (m_options.m_bCleanRelease && EndsInOutputName(path, "RELEASE")) return true;
    if (m_options.m_bCleanDebug && EndsInOutputName(path, "DEBUG")) return true;
    return !m_modes.outputFolders.empty() && IsNamedOutputFolder(path);
}

// Whether `path` ends in the separator and `upper`, its letters in any
// case. Every folder of the walk is asked: an ASCII tail, as nearly every
// name ends, is compared in place. Any other is folded by the run time,
// which knows the code page's characters of several bytes, in the whole
// path, as a trail byte may follow the lead byte before the tail.
bool CleaningRules::EndsInOutputName(const CString& path, std::string_view upper) const
{
    const std::string& text = path.str();
    const std::size_t length = upper.size() + 1;
    if (text.size() < length) return false;
    const char* tail = text.data() + text.size() - length;
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(tail[i]) >= 0x80) {
            CString folded = path;
            folded.MakeUpper();
            const char separator[2] = {m_separator, '\0'};
            const CString name = CString(separator) + CString(upper.data(), upper.size());
            return folded.Right(name.GetLength()) == name;
        }
    if (tail[0] != m_separator) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const char c = tail[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i - 1]) return false;
    }
    return true;
}

// Exactly a name given with --output-folder; in any letter case where the
// file system ignores it.
bool CleaningRules::IsNamedOutputFolder(const CString& path) const
{
    const char* name = path;
    for (const char* c = name; *c; ++c)
        if (*c == m_separator) name = c + 1;
    const std::size_t length = std::strlen(name);
    for (const CString& given : m_modes.outputFolders)
        if (SameNameAsTheSystem(name, length, given, static_cast<std::size_t>(given.GetLength()), m_ignoreCase))
            return true;
    return false;
}

bool CleaningRules::IsNeverEnteredByName(const std::string& name) const
{
    return IsVersionControlName(name.data(), name.size(), m_ignoreCase);
}

bool IsVersionControlFolder(const char* name, bool ignoreCase)
{
    return IsVersionControlName(name, std::strlen(name), ignoreCase);
}

bool IsInVersionControlFolder(const char* path, const char* separators, bool ignoreCase)
{
    while (*path) {
        std::size_t length = std::strcspn(path, separators);
        if (IsVersionControlName(path, length, ignoreCase)) return true;
        path += length;
        while (*path && std::strchr(separators, *path)) ++path;
    }
    return false;
}
