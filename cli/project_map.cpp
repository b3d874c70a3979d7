/*
 * Numbers folders as a walk adds them, marks them by the file names noted in them, and then
 * settles one project for each folder by carrying the nearest find down from parent to child.
 * Lookups shorten a path at its separators until a numbered folder matches, and turn that number
 * into a project and its relative path. A number is both an index into m_folders and the value
 * kept in m_numbers, so the two grow together. The order is AddFolder for a parent before its
 * children, NoteFile, Settle, and only then the questions about projects.
 */
#include "project_map.h"

#include <cctype>
#include <cstring>

namespace {

// The ending must be given in lower case, since only the name is lowered. A name that is nothing
// but the ending, such as ".sln", does not count.
bool EndsWithAnyCase(std::string_view name, const char* ending)
{
    const std::size_t length = std::strlen(ending);
    if (name.size() <= length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != ending[i]) return false;
    return true;
}

bool EndsWithAny(std::string_view name, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings)
        if (EndsWithAnyCase(name, ending)) return true;
    return false;
}

}  // namespace

// Both endings are needed: "a.slnx" ends in "slnx", which does not match ".sln".
bool IsSolutionName(std::string_view name) { return EndsWithAny(name, {".sln", ".slnx"}); }

bool IsProjectFileName(std::string_view name) { return EndsWithAny(name, {".vcxproj", ".vcproj", ".dsp", ".dsw"}); }

int ProjectMap::AddFolder(const std::string& path, int parent)
{
    // The count is taken before the folder is appended, so it equals the index the new folder will
    // get. For a path already known, emplace changes nothing and the old number is returned.
    const auto [at, added] = m_numbers.emplace(path, FolderCount());
    if (!added) return at->second;
    Folder folder;
    folder.path = path;
    folder.parent = parent;
    m_folders.push_back(std::move(folder));
    return at->second;
}

bool ProjectMap::IsName(std::string_view name, const char* wanted) const
{
    if (name.size() != std::strlen(wanted)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto have = static_cast<unsigned char>(name[i]);
        const auto want = static_cast<unsigned char>(wanted[i]);
        // Letter case is overlooked only where the file system overlooks it, unlike the endings
        // above.
        if (have != want && (!m_ignoreCase || std::tolower(have) != std::tolower(want))) return false;
    }
    return true;
}

void ProjectMap::NoteFile(int folder, std::string_view name)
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
        // The climb starts at the folder with the cache itself, so a build in the source tree
        // counts, and stops at the first CMakeLists.txt: folders further up are not marked by this
        // cache.
        for (int at = static_cast<int>(i); at != kNoFolder; at = m_folders[static_cast<std::size_t>(at)].parent) {
            if (!m_folders[static_cast<std::size_t>(at)].cmakeLists) continue;
            cmakeProject[static_cast<std::size_t>(at)] = true;
            break;
        }
    }
    // A parent is always numbered before the folders in it.
    std::vector<int> solution(count, kNoFolder), projectFile(count, kNoFolder), cmake(count, kNoFolder);
    std::vector<int> top(count, kNoFolder);
    // One pass is enough, because the parent's answers are final when a child reads them.
    for (std::size_t i = 0; i < count; ++i) {
        const Folder& folder = m_folders[i];
        const int self = static_cast<int>(i);
        const bool isTop = folder.parent == kNoFolder;
        // The 0 for a top folder only keeps the index in range; the lines below do not read it
        // there.
        const std::size_t up = isTop ? 0 : static_cast<std::size_t>(folder.parent);
        top[i] = isTop ? self : top[up];
        solution[i] = folder.solution ? self : isTop ? kNoFolder : solution[up];
        projectFile[i] = folder.projectFile ? self : isTop ? kNoFolder : projectFile[up];
        cmake[i] = cmakeProject[i] ? self : isTop ? kNoFolder : cmake[up];
        // The kind decides before the distance. With a solution in folder 0 and a project file in
        // its child 1, the child has solution 0 and projectFile 1, and so belongs to project 0.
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
    if (folder) {
        const int number = FolderOf(path);
        if (number != kNoFolder) return number;
    }
    std::size_t cut = path.rfind(m_separator);
    if (cut == std::string::npos) return kNoFolder;
    // The entries of one folder come one after another: its number is
    // kept for the next one.
    if (m_last != kNoFolder && PathOf(m_last).size() == cut && path.compare(0, cut, PathOf(m_last)) == 0) return m_last;
    std::string at = path.substr(0, cut);
    const int own = FolderOf(at);
    // Only a direct hit is kept in m_last; a folder found by climbing further is not.
    if (own != kNoFolder) return m_last = own;
    // In a folder made since the walk listed the one above it.
    for (;;) {
        cut = at.rfind(m_separator);
        if (cut == std::string::npos) return kNoFolder;
        // For "t/new/sub/x.obj" with only "t" listed, at goes from "t/new/sub" to "t/new" and then
        // to "t", whose number is returned.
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
    // The separator is skipped only if the base does not end in one: "src" and "src/" both leave
    // "lib" of "src/lib".
    return path.substr(base.size() + (base.empty() || base.back() != m_separator ? 1 : 0));
}
