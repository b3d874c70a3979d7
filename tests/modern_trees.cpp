/*
 * Supplies the sample trees and the table of runs for testing the cleaner: which tree to lay out,
 * which flags to pass and which entries should be gone afterwards. ModernCases hands out the
 * table, and each case names its tree by a key that TreeLayout looks up in kLayouts. Expected
 * lists shared by several cases are kept as constants and adjusted with Plus and Minus, so a
 * change to one of them shifts every case built on it. CMakePath prepares a root path for the
 * CMake caches, whose text marks the place of the root with @ROOT@.
 */
#include "modern_trees.h"

#include <map>

namespace {

// MSBuild's defaults: the solution's x64\Debug and x64\Release, a project's
// intermediate folder with its tracking logs, .vs with the browse database,
// ipch and the user's own task and launch settings, and sources that look
// like by-products to a cleaner that goes by names alone.
const std::vector<TreeEntry> kMsBuild = {
    {"Sln.sln"},
    {"Directory.Build.props"},
    {"App/App.vcxproj"},
    {"App/App.vcxproj.filters"},
    {"App/App.vcxproj.user"},
    {"App/main.cpp"},
    {"App/app.rc"},
    {"App/app.manifest"},
    {"App/x64/Debug/App.tlog/App.lastbuildstate"},
    {"App/x64/Debug/App.tlog/CL.command.1.tlog"},
    {"App/x64/Debug/main.obj"},
    {"App/x64/Debug/App.log"},
    {"x64/Debug/App.exe"},
    {"x64/Debug/App.pdb"},
    {"x64/Debug/App.iobj"},
    {"x64/Release/App.exe"},
    {"x64/Release/App.ipdb"},
    {"x64/Release/signing.pfx"},
    {".vs/Sln/v17/Browse.VC.db"},
    {".vs/Sln/v17/Browse.VC.db-wal"},
    {".vs/Sln/v17/.suo"},
    {".vs/Sln/v17/ipch/AutoPCH/1a2b/main.ipch"},
    {".vs/Sln/FileContentIndex/0a.vsidx"},
    {".vs/Sln/copilot-chat/history.json"},
    {".vs/tasks.vs.json"},
    {".vs/launch.vs.json"},
    {"third/Win32/vendor.lib"},
    {"third/Win32/vendor.h"},
    {"data/results.log"},
    {"data/schema.tlb"},
};

// A Visual Studio 2012 solution: its database beside it, an application's
// own database of the same extension, ipch beside the solution.
const std::vector<TreeEntry> kVs2012 = {
    {"Game.sln"},
    {"Game.sdf"},
    {"Other.sdf"},
    {"Game/Game.vcxproj"},
    {"Game/Debug/Game.obj"},
    {"data/PlayCount.sdf"},
    {"ipch/game-1234/game-5678.ipch"},
};

// The same solution while the IDE has it open.
const std::vector<TreeEntry> kOpen2015 = {
    {"Game.sln"},      {"Game.sdf"},         {"Game.VC.db"},        {"Game.VC.opendb"},
    {"ipch/x/y.ipch"}, {"Game/Debug/a.obj"}, {".vs/Game/v14/.suo"},
};

// Visual Studio 2017 and later keep the open database under .vs\NAME.
const std::vector<TreeEntry> kOpenVs = {
    {"App.sln"},
    {".vs/App/v15/Browse.VC.db"},
    {".vs/App/v15/Browse.VC.opendb"},
    {".vs/App/v15/ipch/AutoPCH/a.ipch"},
    {".vs/App/FileContentIndex/x.vsidx"},
    {"ipch/b.ipch"},
    {".vs/Old/v15/Browse.VC.db"},
};

// CMake out of source: a Visual Studio build tree and a Ninja one beside
// the sources, with sources fetched into the build tree.
const std::vector<TreeEntry> kCMakeOut = {
    {"src/CMakeLists.txt"},
    {"src/main.cpp"},
    {"src/app.manifest"},
    {"build/CMakeCache.txt",
     "# This is the CMakeCache file.\nCMAKE_HOME_DIRECTORY:INTERNAL=@ROOT@/src\nCMAKE_PROJECT_NAME:STATIC=app\n"},
    {"build/app.sln"},
    {"build/app.vcxproj"},
    {"build/cmake_install.cmake"},
    {"build/app.dir/Debug/app.tlog/app.lastbuildstate"},
    {"build/app.dir/Debug/main.obj"},
    {"build/generated/version.res"},
    {"build/generated/app.manifest"},
    {"build/_deps/fmt-src/CMakeLists.txt"},
    {"build/_deps/fmt-src/fmt.manifest"},
    {"ninja/CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=@ROOT@/src\r\n"},
    {"ninja/build.ninja"},
    {"ninja/CMakeFiles/app.dir/main.cpp.obj"},
};

// CMake in source: its leftovers beside each CMakeLists.txt.
const std::vector<TreeEntry> kCMakeIn = {
    {"CMakeLists.txt"},
    {"CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=@ROOT@\n"},
    {"cmake_install.cmake"},
    {"CTestTestfile.cmake"},
    {"CMakeFiles/app.dir/main.cpp.o"},
    {"CMakeFiles/CMakeOutput.log"},
    {"main.cpp"},
    {"app.manifest"},
    {"lib/CMakeLists.txt"},
    {"lib/cmake_install.cmake"},
    {"lib/CMakeFiles/lib.dir/x.o"},
};

// A project whose IntDir is obj\ in its own folder: only the tracking
// folder tells that MSBuild used it.
const std::vector<TreeEntry> kIntDir = {
    {"App.sln"},
    {"App/App.vcxproj"},
    {"App/obj/App.tlog/App.lastbuildstate"},
    {"App/obj/App.tlog/unsuccessfulbuild"},
    {"App/obj/App.tlog/link.read.1.tlog"},
    {"App/obj/App.log"},
    {"App/obj/App.res"},
    {"App/obj/main.obj"},
    {"App/obj/App.Build.CppClean.log"},
    {"App/obj/App_manifest.rc"},
    {"App/obj/notes.txt"},
    {"App/obj/App.pfx"},
    {"App/obj/app.rc"},
    {"App/bin/App.exe"},
    {"App/bin/App.exp"},
};

// Every name no flag takes, in a build output folder.
const std::vector<TreeEntry> kNever = {
    {"App.sln"},
    {"Release/App.sln"},
    {"Release/App.slnx"},
    {"Release/App.vcxproj"},
    {"Release/App.vcxproj.filters"},
    {"Release/App.vcxitems"},
    {"Release/App.props"},
    {"Release/App.targets"},
    {"Release/Directory.Build.props"},
    {"Release/Directory.Build.targets"},
    {"Release/app.rc"},
    {"Release/app.idl"},
    {"Release/app.def"},
    {"Release/launch.vs.json"},
    {"Release/tasks.vs.json"},
    {"Release/CppProperties.json"},
    {"Release/CMakeSettings.json"},
    {"Release/CMakePresets.json"},
    {"Release/CMakeUserPresets.json"},
    {"Release/old.dsp"},
    {"Release/old.dsw"},
    {"Release/.env"},
    {"Release/key.pfx"},
    {"Release/key.snk"},
    {"Release/site.pubxml"},
    {"Release/copilot-chat/x.json"},
    {"Release/.localhistory/a.cpp"},
    {"Release/.vshistory/b.cpp"},
    {"Release/app.obj"},
    {"Release/sub/App.iobj"},
    {"ipch/key.snk"},
    {"ipch/a.ipch"},
};

// The extras of --also, beside a solution and elsewhere.
const std::vector<TreeEntry> kExtras = {
    {"App.sln"},
    {"App.suo"},
    {"App/App.vcxproj"},
    {"App/App.vcxproj.user"},
    {"App/App.pgd"},
    {"App/App!1.pgc"},
    {"msbuild.binlog"},
    {"MSBuild_Logs/a.txt"},
    {"vcpkg_installed/x64-windows/lib/z.lib"},
    {"vcpkg_installed/x64-windows/include/z.h"},
    {"packages/Pkg.1.0/lib/a.dll"},
    {"packages/Pkg.1.0/Pkg.nuspec"},
    {"packages/Pkg.1.0/Pkg.1.0.nupkg"},
    {"packages/Pkg.1.0/build/Pkg.props"},
    {"packages/build/keep.props"},
    {"Backup/App.sln"},
    {"Backup1/old.txt"},
    {"_UpgradeReport_Files/r.css"},
    {"UpgradeLog.htm"},
    {"UpgradeLog2.htm"},
    {"MigrationBackup/x.txt"},
    {"lib/packages/p.txt"},
    {"lib/Backup/b.txt"},
    {"lib/UpgradeLog.htm"},
};

// Folders their owners marked, and a platform folder with no project near.
const std::vector<TreeEntry> kMarked = {
    {"a.obj"},           {"lib/.tarnwick-keep"},         {"lib/vendor.lib"},
    {"lib/Debug/x.obj"}, {"Debug/.tarnwick-keep"},       {"Debug/y.obj"},
    {"Release/z.obj"},   {"Release/sub/.tarnwick-keep"}, {"Release/sub/w.obj"},
    {"x64/Debug/q.obj"}, {"x64/Release/r.obj"},
};

// Ties the layout names used in MakeCases to the trees above. The map holds pointers, not copies,
// and owns nothing; the vectors are constants of this file and last until the program ends. A new
// tree needs an entry here as well as its constant, because TreeLayout answers an unknown name
// with an empty tree and not with an error. A case with a misspelt name would then run on nothing,
// and one that expects no deletions, as ExtrasModern does, could not show the mistake through its
// list.
const std::map<std::string, const std::vector<TreeEntry>*> kLayouts = {
    {"msbuild", &kMsBuild},    {"vs2012", &kVs2012},    {"open2015", &kOpen2015}, {"openvs", &kOpenVs},
    {"cmake-out", &kCMakeOut}, {"cmake-in", &kCMakeIn}, {"intdir", &kIntDir},     {"never", &kNever},
    {"extras", &kExtras},      {"marked", &kMarked},
};

// What a plain run takes from the MSBuild tree: the build output folders
// whole, a signing key among them, and the vendored library (an output
// file wherever it lies).
const std::vector<std::string> kMsBuildClassic = {
    "App/x64/Debug/",
    "App/x64/Debug/App.log",
    "App/x64/Debug/App.tlog/",
    "App/x64/Debug/App.tlog/App.lastbuildstate",
    "App/x64/Debug/App.tlog/CL.command.1.tlog",
    "App/x64/Debug/main.obj",
    "third/Win32/vendor.lib",
    "x64/Debug/",
    "x64/Debug/App.exe",
    "x64/Debug/App.iobj",
    "x64/Debug/App.pdb",
    "x64/Release/",
    "x64/Release/App.exe",
    "x64/Release/App.ipdb",
    "x64/Release/signing.pfx",
};

// With --modern: the key stays, so does its Release folder and x64 with it;
// the project's x64 goes once emptied; the IDE's caches go.
const std::vector<std::string> kMsBuildModern = {
    ".vs/Sln/FileContentIndex/",
    ".vs/Sln/FileContentIndex/0a.vsidx",
    ".vs/Sln/v17/Browse.VC.db",
    ".vs/Sln/v17/Browse.VC.db-wal",
    ".vs/Sln/v17/ipch/",
    ".vs/Sln/v17/ipch/AutoPCH/",
    ".vs/Sln/v17/ipch/AutoPCH/1a2b/",
    ".vs/Sln/v17/ipch/AutoPCH/1a2b/main.ipch",
    "App/x64/",
    "App/x64/Debug/",
    "App/x64/Debug/App.log",
    "App/x64/Debug/App.tlog/",
    "App/x64/Debug/App.tlog/App.lastbuildstate",
    "App/x64/Debug/App.tlog/CL.command.1.tlog",
    "App/x64/Debug/main.obj",
    "third/Win32/vendor.lib",
    "x64/Debug/",
    "x64/Debug/App.exe",
    "x64/Debug/App.iobj",
    "x64/Debug/App.pdb",
    "x64/Release/App.exe",
    "x64/Release/App.ipdb",
};

// Builds the expectation for a run that takes everything a base run takes and something more. The
// base is passed by value, so the shared constant it came from stays unchanged. The additions are
// put at the end without sorting and without a check for duplicates: in MsBuildUserSettings,
// ".vs/Sln/v17/.suo" follows "x64/Release/App.ipdb". A comparison with the real result therefore
// has to bring both lists into the same order first, and an entry that the base already holds must
// not be added again.
std::vector<std::string> Plus(std::vector<std::string> base, const std::vector<std::string>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

std::vector<std::string> Minus(std::vector<std::string> base, const std::vector<std::string>& less)
{
    std::vector<std::string> kept;
    for (const std::string& entry : base) {
        bool dropped = false;
        // Once set, dropped stays true through the rest of the loop. A name in less that the base
        // does not hold has no effect and raises no error, so a typing mistake here shows up only
        // as an entry too many in the expected list.
        for (const std::string& other : less) dropped = dropped || other == entry;
        if (!dropped) kept.push_back(entry);
    }
    return kept;
}

// Each case gives its name, a key of kLayouts, the flags, the entries that should go and, in some,
// a piece of message text. A flag and its value are separate strings, as in "--also", "cmake". A
// folder is listed, with a trailing '/', only when it goes itself, so sparing one file also spares
// the folders above it. MsBuildExcludeName shows this: keeping App.pdb takes "x64/Debug/" off the
// list too, and the key and its folder leave as well, which brings the 15 classic entries down to
// 11.
std::vector<ModernCase> MakeCases()
{
    // The neighbours left out matter as much as the entries here. In App/obj the files notes.txt,
    // App.pfx and app.rc stay, so "App/obj/" itself is not listed, while "App/obj/App.tlog/" is,
    // because all three files in it go. App.exp stays in App/bin. The plain run on the same tree
    // takes just App.exe and main.obj. Naming obj as an output folder adds notes.txt to this list,
    // but the key and the resource script stay even then.
    const std::vector<std::string> intDirModern = {"App/bin/App.exe",
                                                   "App/obj/App.Build.CppClean.log",
                                                   "App/obj/App.log",
                                                   "App/obj/App.res",
                                                   "App/obj/App.tlog/",
                                                   "App/obj/App.tlog/App.lastbuildstate",
                                                   "App/obj/App.tlog/link.read.1.tlog",
                                                   "App/obj/App.tlog/unsuccessfulbuild",
                                                   "App/obj/App_manifest.rc",
                                                   "App/obj/main.obj"};
    // Serves two cases: as it stands for --modern, and as the base for --also cmake. The generated
    // app.manifest goes, while the one in src and fmt.manifest under _deps stay, so the file name
    // alone does not decide. "build/app.dir/" is missing although its one subfolder goes, so the
    // emptied folder is expected to remain; it joins the list with --also cmake. In that second
    // case "ninja/" goes whole, but "build/" does not, since the fetched sources below it are
    // kept.
    const std::vector<std::string> cmakeOutModern = {"build/app.dir/Debug/",
                                                     "build/app.dir/Debug/app.tlog/",
                                                     "build/app.dir/Debug/app.tlog/app.lastbuildstate",
                                                     "build/app.dir/Debug/main.obj",
                                                     "build/generated/app.manifest",
                                                     "build/generated/version.res",
                                                     "ninja/CMakeFiles/app.dir/main.cpp.obj"};
    // clang-format off
    return {
        {"MsBuildPlain", "msbuild", {}, kMsBuildClassic},
        {"MsBuildModern", "msbuild", {"--modern"}, kMsBuildModern},
        {"MsBuildModernKeepOutput", "msbuild", {"--modern", "--skip", "output"},
         Minus(kMsBuildModern, {"third/Win32/vendor.lib"})},
        {"MsBuildUserSettings", "msbuild", {"--modern", "--also", "user-settings"},
         Plus(kMsBuildModern, {".vs/Sln/v17/.suo", "App/App.vcxproj.user"}),
         "settings you set by hand: startup project, debugger arguments"},
        // Asked for whole, .vs goes with the names no flag takes; the chat stays.
        {"MsBuildVsFolder", "msbuild", {"--modern", "--also", "vs-folder"},
         Plus(kMsBuildModern, {".vs/Sln/v17/", ".vs/Sln/v17/.suo", ".vs/launch.vs.json", ".vs/tasks.vs.json"})},
        {"MsBuildExcludeFolder", "msbuild", {"--modern", "--exclude", "x64/Debug/**", "--exclude", "*.ipch"},
         Minus(kMsBuildModern, {"x64/Debug/", "x64/Debug/App.exe", "x64/Debug/App.iobj", "x64/Debug/App.pdb",
                                ".vs/Sln/v17/ipch/", ".vs/Sln/v17/ipch/AutoPCH/", ".vs/Sln/v17/ipch/AutoPCH/1a2b/",
                                ".vs/Sln/v17/ipch/AutoPCH/1a2b/main.ipch"})},
        // Any of the new flags keeps the names no flag takes: the key stays.
        {"MsBuildExcludeName", "msbuild", {"--exclude", "App.pdb"},
         Minus(kMsBuildClassic, {"x64/Debug/", "x64/Debug/App.pdb", "x64/Release/", "x64/Release/signing.pfx"})},
        {"Vs2012Plain", "vs2012", {}, {"Game/Debug/", "Game/Debug/Game.obj"}},
        {"Vs2012Modern", "vs2012", {"--modern"},
         {"Game.sdf", "Game/Debug/", "Game/Debug/Game.obj", "ipch/", "ipch/game-1234/",
          "ipch/game-1234/game-5678.ipch"}},
        {"OpenSolutionKeepsItsCaches", "open2015", {"--modern", "--summary"}, {"Game/Debug/", "Game/Debug/a.obj"},
         "  in use: solution Game"},
        {"OpenUnderVsKeepsItsCaches", "openvs", {"--modern", "--summary"}, {".vs/Old/v15/Browse.VC.db"},
         "  in use: solution App"},
        {"OpenUnderVsKeepsItsVsFolder", "openvs", {"--modern", "--also", "vs-folder", "--summary"},
         {".vs/Old/", ".vs/Old/v15/", ".vs/Old/v15/Browse.VC.db"}, "  in use: solution App"},
        {"CMakeOutOfSourcePlain", "cmake-out", {},
         {"build/app.dir/Debug/", "build/app.dir/Debug/app.tlog/", "build/app.dir/Debug/app.tlog/app.lastbuildstate",
          "build/app.dir/Debug/main.obj", "ninja/CMakeFiles/app.dir/main.cpp.obj"}},
        {"CMakeOutOfSourceModern", "cmake-out", {"--modern"}, cmakeOutModern},
        {"CMakeOutOfSourceTrees", "cmake-out", {"--modern", "--also", "cmake"},
         Plus(cmakeOutModern, {"build/CMakeCache.txt", "build/app.dir/", "build/app.sln", "build/app.vcxproj",
                               "build/cmake_install.cmake", "ninja/", "ninja/CMakeCache.txt", "ninja/CMakeFiles/",
                               "ninja/CMakeFiles/app.dir/", "ninja/build.ninja"})},
        {"CMakeInSourceModern", "cmake-in", {"--modern"}, {"CMakeFiles/app.dir/main.cpp.o", "lib/CMakeFiles/lib.dir/x.o"}},
        {"CMakeInSourceLeftovers", "cmake-in", {"--modern", "--also", "cmake"},
         {"CMakeCache.txt", "CMakeFiles/", "CMakeFiles/CMakeOutput.log", "CMakeFiles/app.dir/",
          "CMakeFiles/app.dir/main.cpp.o", "CTestTestfile.cmake", "cmake_install.cmake", "lib/CMakeFiles/",
          "lib/CMakeFiles/lib.dir/", "lib/CMakeFiles/lib.dir/x.o", "lib/cmake_install.cmake"}},
        {"IntDirPlain", "intdir", {}, {"App/bin/App.exe", "App/obj/main.obj"}},
        {"IntDirModern", "intdir", {"--modern"}, intDirModern},
        {"IntDirNamedOutputFolder", "intdir", {"--output-folder", "obj"},
         {"App/bin/App.exe", "App/obj/App.Build.CppClean.log", "App/obj/App.log", "App/obj/App.res",
          "App/obj/App.tlog/", "App/obj/App.tlog/App.lastbuildstate", "App/obj/App.tlog/link.read.1.tlog",
          "App/obj/App.tlog/unsuccessfulbuild", "App/obj/App_manifest.rc", "App/obj/main.obj", "App/obj/notes.txt"}},
        {"NeverInsideABuildOutputFolder", "never", {"--modern", "--also", "vs-folder", "--also", "user-settings"},
         {"Release/app.obj", "Release/sub/", "Release/sub/App.iobj", "ipch/a.ipch"}, "settings you set by hand"},
        // Package folders are never entered unless their kind is asked.
        {"ExtrasModern", "extras", {"--modern"}, {}, "vcpkg_installed: a vcpkg installed tree (--also vcpkg takes it whole)"},
        {"ExtrasEveryKind", "extras",
         {"--modern", "--also", "user-settings", "--also", "pgo", "--also", "binlog", "--also", "vcpkg",
          "--also", "nuget", "--also", "upgrade-backups"},
         {"App.suo", "App/App!1.pgc", "App/App.pgd", "App/App.vcxproj.user", "Backup/", "Backup/App.sln",
          "Backup1/", "Backup1/old.txt",
          "MSBuild_Logs/", "MSBuild_Logs/a.txt", "MigrationBackup/", "MigrationBackup/x.txt", "UpgradeLog.htm",
          "UpgradeLog2.htm", "_UpgradeReport_Files/", "_UpgradeReport_Files/r.css", "msbuild.binlog",
          "packages/Pkg.1.0/", "packages/Pkg.1.0/Pkg.1.0.nupkg", "packages/Pkg.1.0/Pkg.nuspec",
          "packages/Pkg.1.0/build/", "packages/Pkg.1.0/build/Pkg.props", "packages/Pkg.1.0/lib/",
          "packages/Pkg.1.0/lib/a.dll",
          "vcpkg_installed/", "vcpkg_installed/x64-windows/", "vcpkg_installed/x64-windows/include/",
          "vcpkg_installed/x64-windows/include/z.h", "vcpkg_installed/x64-windows/lib/",
          "vcpkg_installed/x64-windows/lib/z.lib"},
         "settings you set by hand"},
        // Without the new flags the markers hold too; the rest is the dialog's run.
        {"MarkedFoldersPlain", "marked", {},
         {"Release/z.obj", "a.obj", "x64/Debug/", "x64/Debug/q.obj", "x64/Release/", "x64/Release/r.obj"}},
        {"MarkedFoldersModern", "marked", {"--modern"},
         {"Release/z.obj", "a.obj", "x64/Debug/", "x64/Debug/q.obj", "x64/Release/", "x64/Release/r.obj"}},
        {"MarkedFoldersNamedOutputFolder", "marked", {"--output-folder", "RelWithDebInfo"},
         {"Release/z.obj", "a.obj", "x64/Debug/", "x64/Debug/q.obj", "x64/Release/", "x64/Release/r.obj"}},
    };
    // clang-format on
}

}  // namespace

// Returns a copy, so the caller can fill in the @ROOT@ marks of one tree without touching the
// constant that other cases read. The marks are still in the text at this point: the cache in the
// ninja folder, for example, comes back with "@ROOT@/src" and its CR LF line end.
std::vector<TreeEntry> TreeLayout(const std::string& layout)
{
    auto found = kLayouts.find(layout);
    // The empty vector is spelled out with its type so that both branches yield a vector by value;
    // the found one is copied out through the pointer.
    return found == kLayouts.end() ? std::vector<TreeEntry>() : *found->second;
}

const std::vector<ModernCase>& ModernCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls see the same objects. C++ also guarantees that threads arriving
    // together wait for one construction. The first call has to come after this file's constants
    // are initialised, so not from a static initialiser in another file: MakeCases copies
    // kMsBuildClassic and kMsBuildModern, and the order between files is not fixed.
    static const std::vector<ModernCase> cases = MakeCases();
    return cases;
}

// Gives a path the forward slashes that CMake writes in its cache on Windows too: C:\work\tree
// becomes C:/work/tree, which joins up with the "/src" that follows the mark in kCMakeOut. A path
// that has no backslash comes back unchanged.
std::string CMakePath(std::string root)
{
    // Taken by reference so that the change lands in root, which is the function's own copy; the
    // caller's string is not altered.
    for (char& c : root)
        if (c == '\\') c = '/';
    return root;
}
