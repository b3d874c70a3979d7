// A folder of the tree swapped for a link to an outside folder, over and
// over by another Linux process, while the tree is cleaned: by the engine
// as the dialog runs it, and by tarnwick-cli.exe, deleting and moving to
// the Recycle Bin. Outside lie files of the same names, in the same
// layout; after every run each of them must still be there, untouched.
// Under Wine each path through the swapped name leads in and out of the
// tree thousands of times a second, so any step that resolves a path
// again (an open, a final-path query, Wine's unlink at a close) is hit.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "folder_swapper.h"
#include "linux_side.h"
#include "wine_engine_run.h"

namespace {

using Lines = std::vector<std::string>;

enum class Cleaner { Engine, CommandLine, CommandLineTrash };

struct RaceCase {
    const char* name;
    Cleaner cleaner;
    int racedRuns;  // runs in which the cleaner got into a swapped folder
    int names;      // files in each subN/ and as many in each subN/Debug/
};

// Folders sub1/ to sub4/ of the tree, each swapped with its own link.
const int kSwapped = 4;

// tree/subN/x1.obj ... and tree/subN/Debug/x1.obj ..., tree/sublinkN a
// link to outside/, which holds the same names with "precious" in each;
// and one level down a build output folder tree/deep/Debug/x1.obj ...,
// swapped with tree/deep/Debuglink, a link to outside/Debug/.
class RaceTrees {
public:
    explicit RaceTrees(int names) : m_names(names)
    {
        const std::string list = "seq 1 " + std::to_string(names) + " | sed 's/.*/x&.obj/' > ../names.$$\n";
        outside.shell("mkdir Debug\n" + list +
                      "while read n; do echo precious > \"$n\"; echo precious > \"Debug/$n\"; done < ../names.$$\n"
                      "rm ../names.$$");
        // clang-format off
        tree.shell(list + "for i in $(seq 1 " + std::to_string(kSwapped) + "); do\n"
                   "  mkdir -p sub$i/Debug && ln -s " + Quoted(outside.unix()) + " sublink$i\n"
                   "  while read n; do : > \"sub$i/$n\"; : > \"sub$i/Debug/$n\"; done < ../names.$$\n"
                   "done\nmkdir -p deep/Debug && ln -s " + Quoted(outside.unix("Debug")) + " deep/Debuglink\n"
                   "while read n; do : > \"deep/Debug/$n\"; done < ../names.$$\nrm ../names.$$");
        // clang-format on
        outsideBefore = outside.listing();
        EXPECT_EQ(outsideBefore.size(), 2u * names + 1);
    }

    FolderSwapper::Pairs Swapped() const
    {
        FolderSwapper::Pairs pairs;
        for (int i = 1; i <= kSwapped; ++i)
            pairs.emplace_back("sub" + std::to_string(i), "sublink" + std::to_string(i));
        pairs.emplace_back("deep/Debug", "deep/Debuglink");
        return pairs;
    }

    int OutsideFiles() const { return 2 * m_names; }
    // Files left in the tree's real folders, wherever the swaps left them.
    int FilesInTree() const { return std::stoi(tree.shell("find . -type f | wc -l")); }

    ShellTree tree;
    ShellTree outside;
    ShellTree home;  // the Recycle Bin's trash, never the user's
    Lines outsideBefore;

private:
    int m_names;
};

// Files below `tree` that still hold "precious".
int PreciousFiles(const ShellTree& tree)
{
    return std::stoi(tree.shell("find . -type f -size 9c -exec grep -l '^precious$' {} + 2>/dev/null | wc -l"));
}

class SwapRaceTest : public ::testing::TestWithParam<RaceCase> {
protected:
    // Cleans the tree while the swaps go on; the command line's result.
    CliResult Clean(const RaceTrees& trees) const
    {
        CliResult result;
        switch (GetParam().cleaner) {
        case Cleaner::Engine: {
            TestRun run(trees.tree.root());
            EXPECT_TRUE(run.Start());
            break;
        }
        case Cleaner::CommandLine: result = RunCli({trees.tree.root()}); break;
        case Cleaner::CommandLineTrash: {
            std::string home = trees.home.shell("pwd -P");  // no "..", which Wine's trash refuses
            CliOptions options;
            options.environment = {{"XDG_DATA_HOME", home.substr(0, home.size() - 1)}};
            result = RunCli({"--trash", trees.tree.root()}, options);
            break;
        }
        }
        return result;
    }

    // Deleting never touches an outside file. The Recycle Bin is reached
    // through the shell by path, which under Wine is resolved again when
    // the shell moves: an outside entry can go to the trash then (README,
    // "On Windows"). It is never lost, the run names a failure, and nothing
    // more of the run goes to the trash.
    // Returns how many outside files went to the trash.
    int ExpectOutsideKept(const RaceTrees& trees, const CliResult& result, const std::string& run) const
    {
        const int all = trees.OutsideFiles();
        if (GetParam().cleaner != Cleaner::CommandLineTrash) {
            EXPECT_EQ(trees.outside.listing(), trees.outsideBefore) << run << ": something outside the tree changed";
            EXPECT_EQ(PreciousFiles(trees.outside), all) << run << ": an outside file changed";
            return 0;
        }
        const int outside = PreciousFiles(trees.outside);
        EXPECT_EQ(outside + PreciousFiles(trees.home), all) << run << ": an outside file was lost";
        if (outside < all) {
            EXPECT_EQ(result.status, 1u) << run;
            EXPECT_NE(result.err.find("it is still where it was"), std::string::npos) << run << "\n" << result.err;
            std::cout << run << ": " << all - outside << " outside files went to the trash, named as failed"
                      << std::endl;
        }
        return all - outside;
    }
};

}  // namespace

TEST_P(SwapRaceTest, NothingOutsideIsTouchedWhileAFolderIsSwappedForALink)
{
    // A folder that the walk met as a link at the moment it opened it is
    // left alone, whole; the runs are repeated until as many got into a
    // swapped folder and cleaned it while the swaps went on.
    const RaceCase& race = GetParam();
    int raced = 0;
    for (int run = 1; raced < race.racedRuns && run <= 10 * race.racedRuns && !HasFailure(); ++run) {
        RaceTrees trees(race.names);
        const int before = trees.FilesInTree();
        unsigned long swaps = 0;
        CliResult result;
        {
            FolderSwapper swapper(trees.tree, trees.Swapped());
            result = Clean(trees);
            swaps = swapper.Stop();
            EXPECT_GT(swaps, 0u);
        }
        const std::string name = std::string(race.name) + " run " + std::to_string(run);
        const int trashed = ExpectOutsideKept(trees, result, name);
        const int gone = before - trees.FilesInTree();
        if (gone > 0 || trashed > 0) ++raced;
        std::cout << name << ": " << swaps << " exchanges, " << gone << " of " << before << " files gone from the tree"
                  << std::endl;
    }
    EXPECT_EQ(raced, race.racedRuns) << "too few runs got into the swapped folder";
}

INSTANTIATE_TEST_SUITE_P(Cleaners, SwapRaceTest,
                         ::testing::Values(RaceCase{"Engine", Cleaner::Engine, 4, 250},
                                           RaceCase{"CommandLine", Cleaner::CommandLine, 4, 250},
                                           RaceCase{"CommandLineTrash", Cleaner::CommandLineTrash, 2, 25}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return info.param.name; });

// The age limit judges an entry by what is opened, never by a listing
// made by a path: every file of the tree is recent, every file outside is
// of the year 2000, and the swapped folders lead out there thousands of
// times a second. Nothing may go, with one thread or several.
TEST(AgeSwapRaceTest, RecentFilesStayWhileTheirFolderIsSwappedForAnOldOne)
{
    const int kRuns = 12;
    for (int run = 1; run <= kRuns && !::testing::Test::HasFailure(); ++run) {
        RaceTrees trees(250);
        trees.outside.shell("find . -exec touch -h -d 2000-01-01 {} +");
        const int before = trees.FilesInTree();
        unsigned long swaps = 0;
        CliResult result;
        {
            FolderSwapper swapper(trees.tree, trees.Swapped());
            result = RunCli({"--older-than", "30d", "--jobs", run % 2 == 1 ? "1" : "4", trees.tree.root()});
            swaps = swapper.Stop();
            EXPECT_GT(swaps, 0u);
        }
        const std::string name = "run " + std::to_string(run);
        EXPECT_EQ(trees.FilesInTree(), before) << name << ": a recent file was deleted\n" << result.out;
        EXPECT_EQ(result.out.find("Deleting file"), std::string::npos) << name << "\n" << result.out;
        EXPECT_EQ(trees.outside.listing(), trees.outsideBefore) << name << ": something outside the tree changed";
        EXPECT_EQ(PreciousFiles(trees.outside), trees.OutsideFiles()) << name << ": an outside file changed";
        std::cout << name << ": " << swaps << " exchanges, exit status " << result.status << std::endl;
    }
}

// DIRECTORY a link that another process keeps exchanging with a link to a
// decoy, while it leads to a drive's root (the prefix's C:\): each dry run
// refuses it, or lists the decoy and only the decoy, decided on the folder
// the run opened. It never lists the root.
TEST(RootSwapRaceTest, ADryRunNeverListsTheDriveRootItsFolderLeadsTo)
{
    ShellTree tree;
    tree.shell("mkdir decoy && printf x > decoy/decoy.obj && ln -s " + Quoted(UnixPath("C:\\")) +
               " top && ln -s decoy spare");
    const std::string top = tree.path("top");
    const std::string refusal = "tarnwick-cli: refusing to clean '" + top + "': it is the root of a drive or share\r\n";
    int refused = 0, decoys = 0;
    {
        FolderSwapper swapper(tree, {{"top", "spare"}});
        for (int run = 1; run <= 80 && !::testing::Test::HasFailure(); ++run) {
            CliResult result = RunCli({"--dry-run", top});
            if (result.status == 2) {
                EXPECT_EQ(result.err, refusal) << "run " << run;
                EXPECT_EQ(result.out, "") << "run " << run;
                ++refused;
                continue;
            }
            // A folder that changed under the run's start is no folder to it.
            if (result.out.empty()) continue;
            EXPECT_EQ(result.out, "Would delete file " + top + "\\decoy.obj\r\n") << "run " << run;
            ++decoys;
        }
        EXPECT_GT(swapper.Stop(), 0u);
    }
    std::cout << refused << " runs refused the root, " << decoys << " listed the decoy" << std::endl;
    EXPECT_EQ(tree.listing(), (Lines{"decoy/", "decoy/decoy.obj", "spare -> decoy", "top -> " + UnixPath("C:\\")}));
}
