// The command line's profile of today's Visual Studio trees, decided on
// names and on the facts of the folder an entry lies in: which by-products
// --modern and the --also kinds add, and what no flag ever takes.
// Nothing here touches the file system.
#pragma once

#include <string>

#include "folder_survey.h"
#include "request/profile_rule.h"
#include "request/run_modes.h"

// Where an entry lies, as the walk knows it.
struct FolderSpot {
    const FolderFacts* facts = nullptr;  // of the folder the entry lies in
    // The folder holds a *.tlog folder with a *.lastbuildstate (MSBuild's
    // intermediate folder), or lies in a CMake build tree.
    bool outputContext = false;
    bool trackingFolder = false;  // a *.tlog folder taken as a by-product
    bool cmakeBinary = false;     // a folder CMake generates into (a build tree's root, or one with CMakeFiles)
    int vsLevel = -1;             // -1 outside .vs; 0 in .vs itself; 1 in .vs\NAME; 2 deeper...
};

class ModernProfile {
public:
    explicit ModernProfile(const RunModes& modes) : m_modes(modes) {}

    bool Modern() const { return m_modes.modern; }
    bool Also(ProfileRule kind) const { return (m_modes.alsoKinds & RuleBit(kind)) != 0; }
    // Whether anything of the profile is asked: then the names no flag
    // takes are kept everywhere, inside build output folders too.
    bool Active() const;

    // A file no flag ever takes: project and solution files, resource and
    // interface sources, signing keys, the user's own settings of .vs.
    // `outputContext`: a generated *_manifest.rc in it is no source.
    bool KeepsFile(const std::string& name, bool outputContext) const;
    // A folder no flag ever enters: the IDE's chat and history records.
    bool KeepsFolder(const std::string& name) const;

    // The rule a file goes by, or None.
    ProfileRule FileRule(const std::string& name, const FolderSpot& spot) const;
    // The rule a folder goes by whole, its contents swept, or None.
    ProfileRule FolderRule(const std::string& name, const FolderSpot& spot) const;
    // A folder named as a package manager's own (vcpkg_installed,
    // node_modules); a NuGet package folder is known by its listing.
    static PackageFolder PackageFolderNamed(const std::string& name);
    // The rule that takes a package folder whole, when asked, or None.
    ProfileRule PackageRule(PackageFolder kind) const;
    // A folder swept by `rule` was asked for whole: the names no flag
    // takes go with it.
    static bool TakesWhole(ProfileRule rule);
    // Whether a folder swept by `rule` takes every file, or only its own.
    static bool SweepsEveryFile(ProfileRule rule) { return rule != ProfileRule::Tracking; }
    // The IDE's caches, kept while their solution is open.
    static bool IsSolutionCache(ProfileRule rule);
    // x64, x86, Win32, ARM, ARM64, ARM64EC.
    static bool IsPlatformFolderName(const std::string& name);
    // A file that only the tracking of a build makes.
    static bool IsTrackingFile(const std::string& name);

private:
    ProfileRule ModernFileRule(const std::string& name, const FolderSpot& spot) const;
    ProfileRule AlsoFileRule(const std::string& name, const FolderSpot& spot) const;
    ProfileRule AlsoFolderRule(const std::string& name, const FolderSpot& spot) const;
    static bool IsCMakeProduct(const std::string& name, const FolderFacts& facts);

    const RunModes& m_modes;
};
