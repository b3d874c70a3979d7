// The command line's profile against faults that only a file system in
// memory can show on cue: a deletion that fails inside a folder the
// profile takes whole, or inside a platform folder's build output folder,
// and another process adding a file to a folder about to go.
#include <gtest/gtest.h>

#include "engine_run.h"
#include "heard_outcomes.h"
#include "memory_file_system.h"

namespace {

class ProfileFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* path : {"/s/S.sln", "/s/ipch/a/x.ipch", "/s/x64/Debug/a.exe"}) files.MakeFile(path);
        modes.modern = true;
    }
    void Run()
    {
        EXPECT_TRUE(run.Start(modes, &heard));
        for (const std::string& line : run.Lines()) lines.push_back(line);
    }

    MemoryFileSystem files;
    TestRun run{"/s", files};
    RunModes modes;
    HeardOutcomes heard;
    std::vector<std::string> lines;
};

}  // namespace

// Neither is tried: the walk saw something stay in them.
TEST_F(ProfileFaultTest, ACacheThatCouldNotBeDeletedKeepsItsFolders)
{
    files.FailDeletion(1);  // the .ipch, the first file to go
    Run();
    EXPECT_EQ(files.Listing("/s"), (std::vector<std::string>{"S.sln", "ipch/", "ipch/a/", "ipch/a/x.ipch"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"Deleting file /s/ipch/a/x.ipch", "Deleting file /s/x64/Debug/a.exe",
                                               "Removing directory /s/x64/Debug", "Removing directory /s/x64"}));
}

TEST_F(ProfileFaultTest, ABuildOutputFolderThatStaysKeepsItsPlatformFolder)
{
    files.FailDeletion(2);  // the program in x64\Debug
    Run();
    EXPECT_EQ(files.Listing("/s"), (std::vector<std::string>{"S.sln", "x64/", "x64/Debug/", "x64/Debug/a.exe"}));
    EXPECT_EQ(lines.back(), "Removing directory /s/x64/Debug");
    EXPECT_EQ(heard.outcomes.back(), "/s/x64/Debug: Directory not empty");
}

TEST_F(ProfileFaultTest, AFileThatArrivesJustBeforeTheRemovalKeepsTheFolder)
{
    files.beforeAction = [this](const std::string& path) {
        if (path == "/s/ipch/a") files.MakeFile("/s/ipch/a/new.ipch");
    };
    Run();
    EXPECT_TRUE(files.Exists("/s/ipch/a/new.ipch"));
    EXPECT_FALSE(files.Exists("/s/x64"));
    EXPECT_EQ(heard.outcomes, (std::vector<std::string>{"/s/ipch/a/x.ipch: ok", "/s/ipch/a: Directory not empty",
                                                        "/s/x64/Debug/a.exe: ok", "/s/x64/Debug: ok", "/s/x64: ok"}));
}
