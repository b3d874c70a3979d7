// What a folder's own names tell before its entries are acted on: the
// facts the --modern profile decides on, asked of a second listing of the
// folder as it is held (FolderListing::ListAgain), never by a path.
#pragma once

#include <string>
#include <vector>

#include "fs/platform_services.h"

enum class CMakeCacheKind {
    None,        // no CMakeCache.txt, or one that does not name its source folder
    InSource,    // its CMAKE_HOME_DIRECTORY is this folder
    OutOfSource  // it names another folder: this is a CMake build tree's root
};

// Its fields in the order a reader wants them: one per folder, few at a time.
struct FolderFacts {                     // NOLINT(clang-analyzer-optin.performance.Padding)
    bool listed = false;                 // false: the second listing could not be opened
    CString failure;                     // why not
    bool tlogMarker = false;             // holds a *.tlog folder that holds a *.lastbuildstate
    std::vector<std::string> tlogNames;  // NAME of each NAME.tlog folder
    std::vector<std::string> solutions;  // NAME of each NAME.sln
    bool projectFile = false;            // a .sln, .slnx or .vcxproj
    std::vector<std::string> inUse;      // solutions an IDE has open (beside, or under .vs\NAME)
    std::vector<std::string> vsInUse;    // the folders of .vs that an IDE has open
    bool vsUnlisted = false;             // .vs could not be listed: every solution here counts as open
    bool cmakeLists = false;             // holds CMakeLists.txt
    CMakeCacheKind cmakeCache = CMakeCacheKind::None;
    bool cmakeSourceInside = false;         // the cache's source folder lies below this one (or may)
    std::string cmakeProject;               // the cache's CMAKE_PROJECT_NAME
    bool cmakeFiles = false;                // holds a CMakeFiles folder
    bool cmakeInstall = false;              // holds cmake_install.cmake
    std::vector<std::string> cmakeTargets;  // NAME of each CMakeFiles/NAME.dir
    std::vector<std::string> dirFolders;    // NAME of each NAME.dir folder
    std::vector<std::string> projects;      // NAME of each NAME.vcxproj
    bool upgradeLog = false;                // holds an UpgradeLog*.htm
};

// The facts of the folder that `listing` lists. What cannot be looked at
// counts on the side of keeping: a folder of .vs that cannot be listed is
// one in use.
FolderFacts SurveyFolder(FolderListing& listing, bool ignoreCase, char separator);

// Whether the folder `listing` lists holds a file whose name ends in
// `tail` (a NuGet package's *.nupkg), read from its current position.
bool HoldsFileEndingIn(FolderListing& listing, const char* tail, char separator);

// Whether the folder `listing` lists holds what IntelliSense makes: a
// *.ipch file in it or in a folder of it, or an AutoPCH folder.
bool HoldsIntelliSenseCache(FolderListing& listing, char separator);

// The ASCII name comparisons of the profile: `name` equals `other`, or
// ends in `tail`, in any letter case when `ignoreCase`.
bool SameName(const std::string& name, const char* other, bool ignoreCase);
bool EndsWith(const std::string& name, const char* tail, bool ignoreCase);
// `name` without the last `length` characters.
inline std::string Stem(const std::string& name, std::size_t length) { return name.substr(0, name.size() - length); }
bool HasName(const std::vector<std::string>& names, const std::string& name, bool ignoreCase);

// The last name of `path`, after its last `separator`.
std::string LastName(const CString& path, char separator);
