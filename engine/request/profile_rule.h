// The by-products of today's Visual Studio trees that the command line's
// --modern profile and its --also kinds add to the six file categories,
// one rule each: what a summary groups by, and what --also names.
#pragma once

#include <cstddef>

enum class ProfileRule {
    None,  // a file category's file, a build output folder or what was inside one
    // --modern
    Tracking,          // *.tlog files and folders, *.lastbuildstate, unsuccessfulbuild
    IncrementalLink,   // .iobj .ipdb .exe.recipe .dll.recipe .lib.recipe
    OutputContext,     // .res .exp .ifc .manifest ... only inside an output context
    PrecompiledCache,  // ipch folders and *.ipch files
    SolutionDatabase,  // NAME.sdf and NAME.opensdf beside NAME.sln
    BrowseDatabase,    // *.VC.db and its -shm and -wal
    FileContentIndex,  // .vs\NAME\FileContentIndex
    PlatformFolder,    // x64, Win32... emptied by their build output folders
    // --also KIND
    VsFolder,
    UserSettings,
    CMake,
    Pgo,
    Binlog,
    Vcpkg,
    NuGet,
    UpgradeBackups,
};

// A folder a package manager fills and checks as a whole: entered by no
// command-line run unless its --also kind takes it whole.
enum class PackageFolder {
    None,
    NuGet,        // packages\ID holding ID.VERSION.nupkg
    Vcpkg,        // vcpkg_installed (vcpkg's manifest mode)
    NodeModules,  // node_modules
};

// Sixteen rows, their fields in the order a reader wants them.
struct ProfileRuleInfo {  // NOLINT(clang-analyzer-optin.performance.Padding)
    ProfileRule rule;
    const char* name;   // as --also and the JSON lines spell it
    const char* title;  // as the summary says it
    bool alsoKind;      // named by --also; otherwise a row of --modern
};

constexpr std::size_t kProfileRuleCount = 16;

// In the order the summary lists them; every rule but None.
extern const ProfileRuleInfo kProfileRules[kProfileRuleCount];

// The rule's row, or null for None.
const ProfileRuleInfo* InfoOf(ProfileRule rule);

// The --also kind called `name`, or null.
const ProfileRuleInfo* AlsoKindNamed(const char* name);

// A rule's bit in RunModes::alsoKinds.
inline unsigned RuleBit(ProfileRule rule) { return 1u << static_cast<unsigned>(rule); }

// Its place in kProfileRules.
inline std::size_t RuleIndex(ProfileRule rule) { return static_cast<std::size_t>(rule) - 1; }
