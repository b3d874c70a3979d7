// Folders a package manager fills and checks as a whole (a NuGet package
// folder, vcpkg_installed, node_modules) are never entered, by a plain run
// as by --modern, unless the --also kind that takes them whole is asked;
// and the kinds that take folders whole take only the folders their tools
// make. Each case run with one job and with eight, on real trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

struct PackageCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> flags;
    std::vector<std::string> gone;  // sorted, folders with a trailing '/'
    std::string err;                // exactly, @ROOT@ for the tree's root
};

// A NuGet package as packages.config restores it: the .nupkg beside what it
// unpacked, an output-looking folder and a build script among them.
const std::vector<std::string> kNuGet = {
    "App.sln",
    "packages/repositories.config",
    "packages/Pkg.2.0/Pkg.2.0.nupkg",
    "packages/Pkg.2.0/bin/x.exe",
    "packages/Pkg.2.0/lib/native/x64/Release/y.lib",
    "packages/Pkg.2.0/build/native/Pkg.props",
    "App/Debug/main.obj",
};

const std::vector<std::string> kNuGetGone = {
    "App/Debug/",
    "App/Debug/main.obj",
};

const char kNuGetKept[] =
    "tarnwick: not entering @ROOT@/packages/Pkg.2.0: a NuGet package folder (--also nuget takes it whole)\n";

// NuGet's global folder (~/.nuget/packages): ID\VERSION holds the .nupkg.
const std::vector<std::string> kGlobalNuGet = {
    ".nuget/packages/pkg/2.0.0/pkg.2.0.0.nupkg",
    ".nuget/packages/pkg/2.0.0/lib/native/x64/Release/y.lib",
    ".nuget/packages/pkg/2.0.0/pkg.nuspec",
    "work/Debug/a.obj",
};

// A folder of one's own called packages: no .nupkg, the usual rules.
const std::vector<std::string> kOwnPackages = {
    "App.sln",
    "packages/mine/mine.cpp",
    "packages/mine/Debug/mine.obj",
    "packages/mine/Project.props",
};

const std::vector<std::string> kOthers = {
    "node_modules/esbuild/bin/esbuild.exe",
    "node_modules/x/Release/y.obj",
    "vcpkg_installed/x64-windows/lib/z.lib",
    "vcpkg_installed/x64-windows/debug/lib/z.pdb",
    "a.obj",
};

const char kOthersKept[] = "tarnwick: not entering @ROOT@/node_modules: a node_modules folder\n"
                           "tarnwick: not entering @ROOT@/vcpkg_installed: a vcpkg installed tree (--also vcpkg takes "
                           "it whole)\n";

// The upgrade wizard's backup beside its report, and a folder of one's own
// called Backup beside no report.
const std::vector<std::string> kUpgraded = {
    "App.sln", "UpgradeLog.htm", "Backup/App.sln", "Backup/App/App.vcxproj", "old/App.sln", "old/Backup/notes.txt",
};

// IntelliSense's folders, of two generations, and a source folder of the same name.
const std::vector<std::string> kIpch = {
    "App.sln",         "ipch/AutoPCH/1a/x.bin", "old/ipch/app-1234/app-5678.ipch",
    "src/ipch/ipch.h", "src/ipch/ipch.cpp",     "src/ipch/Debug/ipch.obj",
};

std::vector<std::string> Plus(std::vector<std::string> base, const std::vector<std::string>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    std::sort(base.begin(), base.end());
    return base;
}

const std::vector<PackageCase>& Cases()
{
    static const std::vector<std::string> nugetWhole =
        Plus(kNuGetGone, {"packages/Pkg.2.0/", "packages/Pkg.2.0/Pkg.2.0.nupkg", "packages/Pkg.2.0/bin/",
                          "packages/Pkg.2.0/bin/x.exe", "packages/Pkg.2.0/build/", "packages/Pkg.2.0/build/native/",
                          "packages/Pkg.2.0/build/native/Pkg.props", "packages/Pkg.2.0/lib/",
                          "packages/Pkg.2.0/lib/native/", "packages/Pkg.2.0/lib/native/x64/",
                          "packages/Pkg.2.0/lib/native/x64/Release/", "packages/Pkg.2.0/lib/native/x64/Release/y.lib"});
    static const std::vector<std::string> vcpkgWhole = {"a.obj",
                                                        "vcpkg_installed/",
                                                        "vcpkg_installed/x64-windows/",
                                                        "vcpkg_installed/x64-windows/debug/",
                                                        "vcpkg_installed/x64-windows/debug/lib/",
                                                        "vcpkg_installed/x64-windows/debug/lib/z.pdb",
                                                        "vcpkg_installed/x64-windows/lib/",
                                                        "vcpkg_installed/x64-windows/lib/z.lib"};
    // clang-format off
    static const std::vector<PackageCase> cases = {
        {"NuGetPlain", kNuGet, {}, kNuGetGone, kNuGetKept},
        {"NuGetModern", kNuGet, {"--modern"}, kNuGetGone, kNuGetKept},
        {"NuGetAsked", kNuGet, {"--modern", "--also", "nuget"}, nugetWhole, ""},
        {"GlobalNuGetPlain", kGlobalNuGet, {}, {"work/Debug/", "work/Debug/a.obj"},
         "tarnwick: not entering @ROOT@/.nuget/packages/pkg/2.0.0: a NuGet package folder (--also nuget takes it "
         "whole)\n"},
        {"OwnPackagesPlain", kOwnPackages, {}, {"packages/mine/Debug/", "packages/mine/Debug/mine.obj"}, ""},
        {"OwnPackagesAsked", kOwnPackages, {"--modern", "--also", "nuget"},
         {"packages/mine/Debug/", "packages/mine/Debug/mine.obj"}, ""},
        {"OthersPlain", kOthers, {}, {"a.obj"}, kOthersKept},
        {"OthersModern", kOthers, {"--modern", "--also", "nuget"}, {"a.obj"}, kOthersKept},
        {"VcpkgAsked", kOthers, {"--modern", "--also", "vcpkg"}, vcpkgWhole,
         "tarnwick: not entering @ROOT@/node_modules: a node_modules folder\n"},
        {"UpgradeBackups", kUpgraded, {"--modern", "--also", "upgrade-backups"},
         {"Backup/", "Backup/App.sln", "Backup/App/", "Backup/App/App.vcxproj", "UpgradeLog.htm"}, ""},
        {"IpchModern", kIpch, {"--modern"},
         {"ipch/", "ipch/AutoPCH/", "ipch/AutoPCH/1a/", "ipch/AutoPCH/1a/x.bin", "old/ipch/", "old/ipch/app-1234/",
          "old/ipch/app-1234/app-5678.ipch", "src/ipch/Debug/", "src/ipch/Debug/ipch.obj"}, ""},
    };
    // clang-format on
    return cases;
}

class PackageTest : public ::testing::TestWithParam<PackageCase> {};

void PrintTo(const PackageCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Gone(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    return gone;
}

// The lines of `text`, sorted: folders are named in the order they are listed.
std::vector<std::string> SortedLines(std::string text, const std::string& root)
{
    for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;) text.replace(at, 6, root);
    std::vector<std::string> lines = SplitLines(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

TEST_P(PackageTest, ExactlyWhatMayGoGoesWithAnyNumberOfJobs)
{
    const PackageCase& c = GetParam();
    for (const char* jobs : {"1", "8"}) {
        TempTree tree;
        for (const std::string& file : c.files) tree.file(file);
        const std::vector<std::string> before = tree.listing();
        std::vector<std::string> args = c.flags;
        for (const char* more : {"--jobs", jobs}) args.push_back(more);
        args.push_back(tree.root());
        ProcessResult result = RunTarnwick(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Gone(before, tree.listing()), c.gone) << jobs;
        EXPECT_EQ(SortedLines(result.err, ""), SortedLines(c.err, tree.root())) << jobs;
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, PackageTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept package folders are counted in the summary and the JSON summary.
TEST(PackageFolderTest, TheSummaryCountsThem)
{
    TempTree tree;
    for (const std::string& file : kNuGet) tree.file(file);
    tree.file("web/node_modules/a.js");
    ProcessResult result = RunTarnwick({"-n", "--summary", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("\n  Kept package folders            2 folders\n"), std::string::npos) << result.err;
    ProcessResult json = RunTarnwick({"-n", "--json", tree.root()});
    EXPECT_NE(json.out.find(",\"package_folders\":2}"), std::string::npos) << json.out;
}

// A package folder chosen as DIRECTORY, or named node_modules itself, is
// not entered either; asked for whole, it is emptied (the folder chosen
// never goes).
TEST(PackageFolderTest, APackageFolderChosenItselfIsNotEntered)
{
    TempTree tree;
    for (const std::string& file : kNuGet) tree.file(file);
    tree.file("node_modules/x/Debug/a.obj");
    const std::vector<std::string> before = tree.listing();
    for (const char* chosen : {"packages/Pkg.2.0", "packages/Pkg.2.0/", "node_modules"}) {
        ProcessResult result = RunTarnwick({tree.path(chosen)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("tarnwick: not entering "), std::string::npos) << chosen;
        EXPECT_EQ(tree.listing(), before);
    }
    // Spelled from inside: "." in packages, ".." through the package itself.
    for (auto [cwd, chosen] :
         std::vector<std::pair<std::string, std::string>>{{"packages", "."},
                                                          {"packages/Pkg.2.0", "."},
                                                          {"packages/Pkg.2.0/bin", "../../Pkg.2.0/"}}) {
        TarnwickRun run;
        run.args = {chosen};
        run.process.cwd = tree.path(cwd);
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("a NuGet package folder"), std::string::npos) << cwd << " " << result.err;
        EXPECT_EQ(tree.listing(), before) << cwd;
    }
    ProcessResult asked = RunTarnwick({"--modern", "--also", "nuget", tree.path("packages/Pkg.2.0")});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_TRUE(tree.exists("packages/Pkg.2.0"));
    EXPECT_FALSE(tree.exists("packages/Pkg.2.0/Pkg.2.0.nupkg"));
    EXPECT_FALSE(tree.exists("packages/Pkg.2.0/build/native/Pkg.props"));
}

// A folder of packages that cannot be listed is not entered, and named as
// any folder that cannot be listed.
TEST(PackageFolderTest, APackagesSubfolderThatCannotBeListedIsNotEntered)
{
    TempTree tree;
    for (const std::string& file : kNuGet) tree.file(file);
    tree.chmod("packages/Pkg.2.0", 0300);
    TarnwickRun run;
    run.args = {tree.root()};
    run.unprivileged = true;
    ProcessResult result = RunTarnwick(run);
    tree.chmod("packages/Pkg.2.0", 0755);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot list folder " + tree.path("packages/Pkg.2.0") + ": Permission denied"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(tree.exists("packages/Pkg.2.0/lib/native/x64/Release/y.lib"));
}
