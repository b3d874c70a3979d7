/*
 * Judges a file or folder by its name and by what is known of the folder holding it, and answers
 * with the profile rule that claims it, or None. FileRule and FolderRule try the modern rules
 * first when that mode is on, then the kinds asked for one by one through Also. Nothing here opens
 * a folder: what lies beside a name comes in through FolderSpot, whose facts may be null and are
 * tested before use. The Keeps functions answer separately and do not consult the rules, so one
 * name can be both kept and claimed, and the caller has to settle which wins.
 */
#include "modern_profile.h"

#include <cstring>

namespace {

// Letter case never matters to these lists: keeping more is the safe side,
// and the names come from Windows, where it does not matter either.
bool EndsWithAny(const std::string& name, std::initializer_list<const char*> tails)
{
    for (const char* tail : tails)
        if (EndsWith(name, tail, true)) return true;
    return false;
}

bool IsAny(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* other : names)
        if (SameName(name, other, true)) return true;
    return false;
}

bool StartsWith(const std::string& name, const char* head)
{
    const std::size_t length = std::strlen(head);
    // A name equal to the head passes too. "Directory.Build.props" is cut to its first 16
    // characters and compared with "Directory.Build.".
    return name.size() >= length && SameName(name.substr(0, length), head, true);
}

// True also guarantees that facts is not null, which AlsoFolderRule relies on when it reads
// upgradeLog after this test. The survey lists only .sln names as solutions, so a .slnx alone does
// not count.
bool BesideSolution(const FolderSpot& spot) { return spot.facts && !spot.facts->solutions.empty(); }

// NAME + `tail` beside NAME.sln.
bool NamedLikeSolution(const std::string& name, const char* tail, const FolderSpot& spot)
{
    // EndsWith has to come first: Stem subtracts the tail's length from the name's, which would
    // wrap around for a shorter name. "App.VC.db" with ".VC.db" leaves "App", looked up among the
    // solutions.
    return EndsWith(name, tail, true) && spot.facts &&
           HasName(spot.facts->solutions, Stem(name, std::strlen(tail)), true);
}

}  // namespace

bool ModernProfile::Active() const
{
    // One setting is enough, so the keep lists below apply even when only an exclude was given.
    return m_modes.modern || m_modes.alsoKinds != 0 || !m_modes.outputFolders.empty() || !m_modes.excludes.empty();
}

bool ModernProfile::KeepsFile(const std::string& name, bool outputContext) const
{
    if (!Active()) return false;
    // Must precede the list, whose ".rc" would otherwise keep "app_manifest.rc". In an output
    // context that file is generated, and ModernFileRule claims it; elsewhere it is kept like any
    // resource script.
    if (outputContext && EndsWith(name, "_manifest.rc", true)) return false;
    // clang-format off
    return EndsWithAny(name, {".sln", ".slnx", ".vcxproj", ".vcxproj.filters", ".vcxitems", ".props", ".targets",
                              ".rc", ".idl", ".def", ".dsp", ".dsw", ".env", ".pfx", ".snk", ".pubxml"}) ||
           StartsWith(name, "Directory.Build.") ||
           IsAny(name, {"launch.vs.json", "tasks.vs.json", "CppProperties.json", "CMakeSettings.json",
                        "CMakePresets.json", "CMakeUserPresets.json", ".tarnwick-keep"});
    // clang-format on
}

bool ModernProfile::KeepsFolder(const std::string& name) const
{
    return Active() && IsAny(name, {"copilot-chat", ".localhistory", ".vshistory"});
}

// Never answers NuGet, which has no folder name of its own here.
PackageFolder ModernProfile::PackageFolderNamed(const std::string& name)
{
    if (SameName(name, "vcpkg_installed", true)) return PackageFolder::Vcpkg;
    if (SameName(name, "node_modules", true)) return PackageFolder::NodeModules;
    return PackageFolder::None;
}

// A package folder goes only when its own kind was asked for. NodeModules has no rule, so it gets
// None whatever the settings.
ProfileRule ModernProfile::PackageRule(PackageFolder kind) const
{
    if (kind == PackageFolder::NuGet && Also(ProfileRule::NuGet)) return ProfileRule::NuGet;
    if (kind == PackageFolder::Vcpkg && Also(ProfileRule::Vcpkg)) return ProfileRule::Vcpkg;
    return ProfileRule::None;
}

bool ModernProfile::TakesWhole(ProfileRule rule)
{
    const ProfileRuleInfo* info = InfoOf(rule);
    return info && info->alsoKind;
}

bool ModernProfile::IsTrackingFile(const std::string& name)
{
    return EndsWithAny(name, {".tlog", ".lastbuildstate"}) || SameName(name, "unsuccessfulbuild", true);
}

bool ModernProfile::IsSolutionCache(ProfileRule rule)
{
    return rule == ProfileRule::PrecompiledCache || rule == ProfileRule::SolutionDatabase ||
           rule == ProfileRule::BrowseDatabase || rule == ProfileRule::FileContentIndex;
}

bool ModernProfile::IsPlatformFolderName(const std::string& name)
{
    // Whole names only: "x64-Debug" is not one.
    return IsAny(name, {"x64", "x86", "Win32", "ARM", "ARM64", "ARM64EC"});
}

ProfileRule ModernProfile::FileRule(const std::string& name, const FolderSpot& spot) const
{
    ProfileRule rule = m_modes.modern ? ModernFileRule(name, spot) : ProfileRule::None;
    // A None from the modern rules does not end the search. In an output context "app.exp" is
    // OutputContext in modern mode, but without that mode it can still be claimed as CMake's when
    // it belongs to a target.
    return rule != ProfileRule::None ? rule : AlsoFileRule(name, spot);
}

ProfileRule ModernProfile::ModernFileRule(const std::string& name, const FolderSpot& spot) const
{
    if (IsTrackingFile(name))
        return spot.outputContext || spot.trackingFolder ? ProfileRule::Tracking : ProfileRule::None;
    // These endings are distinctive enough to need no context. The recipes are listed with their
    // full double ending, so "notes.recipe" is not matched.
    if (EndsWithAny(name, {".iobj", ".ipdb", ".exe.recipe", ".dll.recipe", ".lib.recipe"}))
        return ProfileRule::IncrementalLink;
    if (EndsWith(name, ".ipch", true)) return ProfileRule::PrecompiledCache;
    // .sdf is also an application's database, .VC.db any SQLite file's name.
    if (NamedLikeSolution(name, ".sdf", spot) || NamedLikeSolution(name, ".opensdf", spot))
        return ProfileRule::SolutionDatabase;
    if (EndsWithAny(name, {".VC.db", ".VC.db-shm", ".VC.db-wal"})) {
        // Anywhere inside .vs the ending suffices; outside, the database must bear the name of a
        // solution beside it.
        if (spot.vsLevel >= 0) return ProfileRule::BrowseDatabase;
        // Each tail is tried by itself because the solution's name is what remains once exactly
        // that tail is cut off.
        for (const char* tail : {".VC.db", ".VC.db-shm", ".VC.db-wal"})
            if (NamedLikeSolution(name, tail, spot)) return ProfileRule::BrowseDatabase;
        return ProfileRule::None;
    }
    // The endings from here on also belong to files people write or ship, so only an output
    // context marks them as build products.
    if (!spot.outputContext) return ProfileRule::None;
    // clang-format off
    if (EndsWithAny(name, {".res", ".exp", ".ifc", ".manifest", "_manifest.rc", ".tlb", ".tlh", ".tli",
                           ".Build.CppClean.log"}) ||
        SameName(name, "vcpkg.applocal.log", true))
        return ProfileRule::OutputContext;
    // clang-format on
    // The build log: NAME.log beside the NAME.tlog folder of the same build.
    if (EndsWith(name, ".log", true) && spot.facts && HasName(spot.facts->tlogNames, Stem(name, 4), true))
        return ProfileRule::OutputContext;
    return ProfileRule::None;
}

ProfileRule ModernProfile::AlsoFileRule(const std::string& name, const FolderSpot& spot) const
{
    if (Also(ProfileRule::UserSettings) && EndsWithAny(name, {".suo", ".user"})) return ProfileRule::UserSettings;
    if (Also(ProfileRule::Pgo) && EndsWithAny(name, {".pgc", ".pgd"})) return ProfileRule::Pgo;
    if (Also(ProfileRule::Binlog) && EndsWith(name, ".binlog", true)) return ProfileRule::Binlog;
    // Beside a CMakeLists.txt only three unmistakable names go, so a Makefile there stays unless
    // CMake also generates into that folder. The wider list of IsCMakeProduct needs cmakeBinary.
    if (Also(ProfileRule::CMake) && spot.facts &&
        ((spot.facts->cmakeLists && IsAny(name, {"CMakeCache.txt", "cmake_install.cmake", "CTestTestfile.cmake"})) ||
         (spot.cmakeBinary && IsCMakeProduct(name, *spot.facts))))
        return ProfileRule::CMake;
    if (Also(ProfileRule::UpgradeBackups) && BesideSolution(spot) && StartsWith(name, "UpgradeLog") &&
        EndsWith(name, ".htm", true))
        return ProfileRule::UpgradeBackups;
    return ProfileRule::None;
}

// A file of a folder CMake generates into that CMake made: its own files,
// its generators' (Unix Makefiles, Ninja, Visual Studio), and what the
// targets its CMakeFiles names build. Anything else there stays.
bool ModernProfile::IsCMakeProduct(const std::string& name, const FolderFacts& facts)
{
    // clang-format off
    if (IsAny(name, {"CMakeCache.txt", "cmake_install.cmake", "CTestTestfile.cmake", "Makefile", "build.ninja",
                     ".ninja_deps", ".ninja_log", "CPackConfig.cmake", "CPackSourceConfig.cmake",
                     "compile_commands.json", "install_manifest.txt", "DartConfiguration.tcl"}))
        return true;
    // clang-format on
    for (const char* own : {"ALL_BUILD", "ZERO_CHECK", "INSTALL", "RUN_TESTS", "PACKAGE"})
        if (IsAny(name, {(std::string(own) + ".vcxproj").c_str(), (std::string(own) + ".vcxproj.filters").c_str()}))
            return true;
    // The project name is empty when the cache gave none or the build is in-source; without the
    // test a file named just ".sln" would match.
    if (!facts.cmakeProject.empty() && SameName(name, (facts.cmakeProject + ".sln").c_str(), true)) return true;
    // The Visual Studio generator's project beside its intermediate NAME.dir.
    for (const char* tail : {".vcxproj", ".vcxproj.filters"})
        if (EndsWith(name, tail, true) && HasName(facts.dirFolders, Stem(name, std::strlen(tail)), true)) return true;
    for (const std::string& target : facts.cmakeTargets) {
        for (const char* head : {"", "lib"}) {
            const std::string stem = head + target;
            // An executable or other product without an extension, as on Unix. Target names are
            // compared with their letter case, unlike the fixed names above.
            if (name == stem) return true;
            // The dot is part of the comparison, so target "core" does not claim "core2.lib". A
            // name shorter than the stem simply compares unequal.
            if (name.compare(0, stem.size() + 1, stem + ".") != 0) continue;
            const std::string tail = name.substr(stem.size());
            // The tail keeps its dot and must match whole: "libcore.so.1.2" leaves ".so.1.2" and
            // goes by its ".so." head, while "core.cpp" and "core.test.exe" stay.
            if (IsAny(tail, {".exe", ".dll", ".lib", ".pdb", ".ilk", ".exp", ".a", ".so", ".dylib"}) ||
                StartsWith(tail, ".so."))
                return true;
        }
    }
    return false;
}

ProfileRule ModernProfile::FolderRule(const std::string& name, const FolderSpot& spot) const
{
    if (m_modes.modern) {
        if (SameName(name, "ipch", true)) return ProfileRule::PrecompiledCache;
        if (EndsWith(name, ".tlog", true) && spot.outputContext) return ProfileRule::Tracking;
        // Only at this one level of .vs; a folder of the same name elsewhere is not claimed.
        if (spot.vsLevel == 1 && SameName(name, "FileContentIndex", true)) return ProfileRule::FileContentIndex;
    }
    return AlsoFolderRule(name, spot);
}

ProfileRule ModernProfile::AlsoFolderRule(const std::string& name, const FolderSpot& spot) const
{
    // A negative vsLevel means outside .vs, so a .vs nested in another is not claimed a second
    // time.
    if (Also(ProfileRule::VsFolder) && spot.vsLevel < 0 && SameName(name, ".vs", true)) return ProfileRule::VsFolder;
    // Either sign will do: a CMakeLists.txt beside it, as in an in-source build, or a folder CMake
    // generates into.
    if (Also(ProfileRule::CMake) && spot.facts && (spot.facts->cmakeLists || spot.cmakeBinary) &&
        SameName(name, "CMakeFiles", true))
        return ProfileRule::CMake;
    // The Visual Studio generator's intermediate folder beside its project.
    if (Also(ProfileRule::CMake) && spot.facts && spot.cmakeBinary && EndsWith(name, ".dir", true) &&
        HasName(spot.facts->projects, Stem(name, 4), true))
        return ProfileRule::CMake;
    if (Also(ProfileRule::Binlog) && SameName(name, "MSBuild_Logs", true)) return ProfileRule::Binlog;
    // The upgrade wizard's backups lie beside its report.
    if (Also(ProfileRule::UpgradeBackups) && BesideSolution(spot) &&
        ((StartsWith(name, "Backup") && spot.facts->upgradeLog) ||
         IsAny(name, {"_UpgradeReport_Files", "MigrationBackup"})))
        return ProfileRule::UpgradeBackups;
    return ProfileRule::None;
}
