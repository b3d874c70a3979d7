// Which project each folder of a walk belongs to, worked out from the
// names the walk lists and nothing else: no call of its own per folder.
//
// A project is the nearest folder at or above an entry, up to the folder
// cleaned, that holds a solution (.sln, .slnx); where none does, the
// nearest that holds a project file (.vcxproj, .vcproj, .dsp, .dsw); where
// none does, the nearest CMake project; else the folder cleaned itself.
// A CMake project is a folder that holds a CMakeLists.txt with a CMake
// build tree beside it: a CMakeCache.txt in the folder itself (a build in
// the source tree) or in a folder anywhere below it (build/, or Visual
// Studio's out/build/x64-Debug/), none of the folders between holding a
// CMakeLists.txt of its own.
//
// A folder's listing is read entry by entry while the run acts on it, so
// what a folder is becomes certain only once every listing above it has
// ended: an object file may go before the solution beside it is listed.
// The map therefore only notes, as the walk goes, each folder and the
// names that matter in it; the projects are settled once, after the walk
// (Settle), and everything that names a project (the table, the JSON
// lines) is made from the settled map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../framework/cstring.h"

class ProjectMap {
public:
    static constexpr int kNoFolder = -1;

    // `separator` and `ignoreCase` are the file system's.
    ProjectMap(char separator, bool ignoreCase) : m_separator(separator), m_ignoreCase(ignoreCase) {}

    // A folder the walk listed, as the walk spells it, inside `parent`
    // (kNoFolder for the folder cleaned). Its number; a folder listed
    // again keeps its first one.
    int AddFolder(const std::string& path, int parent);
    // A file named `name` listed in folder `folder`.
    void NoteFile(int folder, std::string_view name);

    // Decides every folder's project: after the walk, before any ProjectOf.
    void Settle();

    char Separator() const { return m_separator; }
    int FolderCount() const { return static_cast<int>(m_folders.size()); }
    int FolderOf(const std::string& path) const;
    const std::string& PathOf(int folder) const { return m_folders[static_cast<std::size_t>(folder)].path; }
    int ParentOf(int folder) const { return m_folders[static_cast<std::size_t>(folder)].parent; }
    // The folder that is `folder`'s project (Settle first).
    int ProjectOf(int folder) const { return m_folders[static_cast<std::size_t>(folder)].project; }
    // The folder an entry `path` is counted in: itself, when `folder` and
    // the walk listed it; else the nearest folder above it that the walk
    // listed (its own, unless it was made since); kNoFolder when none is.
    int FolderOfEntry(const std::string& path, bool folder) const;
    // The path of the project that entry is counted in (RelativePath);
    // "." when no folder listed holds it.
    std::string ProjectPathOf(const std::string& path, bool folder) const;
    // A project's path below the folder cleaned, "." for that folder itself.
    std::string RelativePath(int project) const;

private:
    struct Folder {
        std::string path;
        int parent = kNoFolder;
        bool solution = false;
        bool projectFile = false;
        bool cmakeLists = false;
        bool cmakeCache = false;
        int project = kNoFolder;
    };
    bool IsName(std::string_view name, const char* wanted) const;

    char m_separator;
    bool m_ignoreCase;
    std::vector<Folder> m_folders;
    std::unordered_map<std::string, int> m_numbers;
    // The folder the last entry asked about lay in (FolderOfEntry): the
    // map is used on the walk's thread only.
    mutable int m_last = kNoFolder;
};

// Whether `name` (a file's, any letter case) is a solution: .sln, .slnx.
bool IsSolutionName(std::string_view name);
// Whether `name` is a project file: .vcxproj, .vcproj, .dsp, .dsw.
bool IsProjectFileName(std::string_view name);
