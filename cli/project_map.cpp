#include "project_map.h"

#include <cctype>
#include <cstring>

namespace {

bool EndsWithAnyCase(const std::string& name, const char* ending)
{
    const std::size_t length = std::strlen(ending);
    if (name.size() <= length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != ending[i]) return false;
    return true;
}

bool EndsWithAny(const std::string& name, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings)
        if (EndsWithAnyCase(name, ending)) return true;
    return false;
}

}  // namespace

bool IsSolutionName(const std::string& name) { return EndsWithAny(name, {".sln", ".slnx"}); }

bool IsProjectFileName(const std::string& name) { return EndsWithAny(name, {".vcxproj", ".vcproj", ".dsp", ".dsw"}); }

int ProjectMap::AddFolder(const std::string& path, int parent)
{
    const auto [at, added] = m_numbers.emplace(path, FolderCount());
    if (!added) return at->second;
    Folder folder;
    folder.path = path;
    folder.parent = parent;
    m_folders.push_back(std::move(folder));
    return at->second;
}

bool ProjectMap::IsName(const std::string& name, const char* wanted) const
{
    if (name.size() != std::strlen(wanted)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto have = static_cast<unsigned char>(name[i]);
        const auto want = static_cast<unsigned char>(wanted[i]);
        if (have != want && (!m_ignoreCase || std::tolower(have) != std::tolower(want))) return false;
    }
    return true;
}

void ProjectMap::NoteFile(int folder, const std::string& name)
{
    if (folder == kNoFolder) return;
    Folder& here = m_folders[static_cast<std::size_t>(folder)];
    if (IsSolutionName(name)) here.solution = true;
    if (IsProjectFileName(name)) here.projectFile = true;
    if (IsName(name, "CMakeLists.txt")) here.cmakeLists = true;
    if (IsName(name, "CMakeCache.txt")) here.cmakeCache = true;
}

void ProjectMap::Settle()
{
    const std::size_t count = m_folders.size();
    // A build tree makes a CMake project of the nearest folder at or above
    // it that holds a CMakeLists.txt.
    std::vector<bool> cmakeProject(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_folders[i].cmakeCache) continue;
        for (int at = static_cast<int>(i); at != kNoFolder; at = m_folders[static_cast<std::size_t>(at)].parent) {
            if (!m_folders[static_cast<std::size_t>(at)].cmakeLists) continue;
            cmakeProject[static_cast<std::size_t>(at)] = true;
            break;
        }
    }
    // A parent is always numbered before the folders in it.
    std::vector<int> solution(count, kNoFolder), projectFile(count, kNoFolder), cmake(count, kNoFolder);
    std::vector<int> top(count, kNoFolder);
    for (std::size_t i = 0; i < count; ++i) {
        const Folder& folder = m_folders[i];
        const int self = static_cast<int>(i);
        const bool isTop = folder.parent == kNoFolder;
        const std::size_t up = isTop ? 0 : static_cast<std::size_t>(folder.parent);
        top[i] = isTop ? self : top[up];
        solution[i] = folder.solution ? self : isTop ? kNoFolder : solution[up];
        projectFile[i] = folder.projectFile ? self : isTop ? kNoFolder : projectFile[up];
        cmake[i] = cmakeProject[i] ? self : isTop ? kNoFolder : cmake[up];
        m_folders[i].project = solution[i] != kNoFolder      ? solution[i]
                               : projectFile[i] != kNoFolder ? projectFile[i]
                               : cmake[i] != kNoFolder       ? cmake[i]
                                                             : top[i];
    }
}

int ProjectMap::FolderOf(const std::string& path) const
{
    const auto at = m_numbers.find(path);
    return at == m_numbers.end() ? kNoFolder : at->second;
}

int ProjectMap::FolderOfEntry(const std::string& path, bool folder) const
{
    std::string at = path;
    if (folder) {
        const int number = FolderOf(at);
        if (number != kNoFolder) return number;
    }
    for (;;) {
        const std::size_t cut = at.rfind(m_separator);
        if (cut == std::string::npos) return kNoFolder;
        at.resize(cut);
        const int number = FolderOf(at);
        if (number != kNoFolder) return number;
    }
}

std::string ProjectMap::ProjectPathOf(const std::string& path, bool folder) const
{
    const int number = FolderOfEntry(path, folder);
    return number == kNoFolder ? "." : RelativePath(ProjectOf(number));
}

std::string ProjectMap::RelativePath(int project) const
{
    int top = project;
    while (m_folders[static_cast<std::size_t>(top)].parent != kNoFolder)
        top = m_folders[static_cast<std::size_t>(top)].parent;
    if (top == project) return ".";
    const std::string& base = m_folders[static_cast<std::size_t>(top)].path;
    const std::string& path = m_folders[static_cast<std::size_t>(project)].path;
    return path.substr(base.size() + (base.empty() || base.back() != m_separator ? 1 : 0));
}
