// The engine against faults that only a file system in memory can show on
// cue: a deletion that fails, an entry that goes between its listing and
// its deletion, another process filling a folder just before its removal,
// a listing that ends on a read error, a folder that lists once and not
// the next time.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_run.h"
#include "heard_outcomes.h"
#include "memory_file_system.h"

namespace {

class EngineFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* path : {"/p/a.obj", "/p/b.obj", "/p/Debug/x.txt", "/p/Debug/y.txt", "/p/keep.cpp"})
            files.MakeFile(path);
    }
    // One run as the command line makes it, or with `heard` null as the dialog does.
    std::vector<std::string> Run(RunListener* heard, RunModes modes = {})
    {
        EXPECT_TRUE(run.Start(modes, heard));
        return run.Lines();
    }

    MemoryFileSystem files;
    TestRun run{"/p", files};
    HeardOutcomes heard;
    const std::vector<std::string> kAllLines = {"Deleting file /p/a.obj", "Deleting file /p/b.obj",
                                                "Deleting file /p/Debug/x.txt", "Deleting file /p/Debug/y.txt",
                                                "Removing directory /p/Debug"};
};

TEST_F(EngineFaultTest, AFailedDeletionKeepsItsLineAndItsFolderAndTheRunGoesOn)
{
    files.FailDeletion(3);
    EXPECT_EQ(Run(&heard), kAllLines);
    EXPECT_EQ(files.Listing("/p"), (std::vector<std::string>{"Debug/", "Debug/x.txt", "keep.cpp"}));
    EXPECT_EQ(heard.outcomes,
              (std::vector<std::string>{"/p/a.obj: ok", "/p/b.obj: ok", "/p/Debug/x.txt: Input/output error",
                                        "/p/Debug/y.txt: ok", "/p/Debug: Directory not empty"}));
}

TEST_F(EngineFaultTest, TheDialogsRunLooksAtNoResult)
{
    files.FailDeletion(3);
    EXPECT_EQ(Run(nullptr), kAllLines);
    EXPECT_EQ(files.Listing("/p"), (std::vector<std::string>{"Debug/", "Debug/x.txt", "keep.cpp"}));
    EXPECT_TRUE(run.host.messages.empty());
}

TEST_F(EngineFaultTest, WhatAnotherProcessDoesMeanwhileShowsAsTheOutcome)
{
    files.beforeAction = [this](const std::string& path) {
        if (path == "/p/b.obj") files.Remove(path);                  // gone since it was listed
        if (path == "/p/Debug") files.MakeFile("/p/Debug/new.obj");  // a build writing into it
    };
    EXPECT_EQ(Run(&heard), kAllLines);
    EXPECT_EQ(heard.outcomes,
              (std::vector<std::string>{"/p/a.obj: ok", "/p/b.obj: No such file or directory", "/p/Debug/x.txt: ok",
                                        "/p/Debug/y.txt: ok", "/p/Debug: Directory not empty"}));
    EXPECT_EQ(files.Listing("/p"), (std::vector<std::string>{"Debug/", "Debug/new.obj", "keep.cpp"}));
}

TEST_F(EngineFaultTest, AListingThatFailsPartWayLeavesTheRestAndSaysWhy)
{
    files.MakeFile("/p/src/c.obj");
    files.MakeFile("/p/src/d.obj");
    files.BreakListing("/p/Debug", 3);  // ".", ".." and x.txt
    files.BreakListing("/p/src", 3);    // ".", ".." and c.obj
    EXPECT_EQ(Run(&heard), (std::vector<std::string>{"Deleting file /p/a.obj", "Deleting file /p/b.obj",
                                                     "Deleting file /p/Debug/x.txt", "Removing directory /p/Debug",
                                                     "Deleting file /p/src/c.obj"}));
    EXPECT_EQ(heard.outcomes,
              (std::vector<std::string>{"/p/a.obj: ok", "/p/b.obj: ok", "/p/Debug/x.txt: ok",
                                        "cannot list /p/Debug: Input/output error", "/p/Debug: Directory not empty",
                                        "/p/src/c.obj: ok", "cannot list /p/src: Input/output error"}));
    EXPECT_EQ(files.Listing("/p"),
              (std::vector<std::string>{"Debug/", "Debug/y.txt", "keep.cpp", "src/", "src/d.obj"}));
    EXPECT_TRUE(run.host.messages.empty()) << "no message box for these in the dialog's run";
}

TEST_F(EngineFaultTest, AnAgeCheckCutShortKeepsTheWholeFolder)
{
    files.BreakListing("/p/Debug", 3);
    RunModes modes;
    modes.limitAge = true;
    modes.modifiedAfter = 100;  // every entry here dates from 0: old enough
    std::vector<std::string> lines = Run(&heard, modes);
    EXPECT_EQ(lines, (std::vector<std::string>{"Deleting file /p/a.obj", "Deleting file /p/b.obj"}));
    EXPECT_TRUE(files.Exists("/p/Debug/y.txt"));
}

// Inside a build output folder that stays in trash mode, a folder that
// holds what is kept is walked; one that cannot be opened by then is
// named with the reason, as in delete mode.
TEST_F(EngineFaultTest, AFolderThatCannotBeOpenedInAKeptFolderIsNamedInTrashMode)
{
    files.MakeFile("/p/Debug/x/k/.tarnwick-keep");
    files.MakeFile("/p/Debug/x/a.obj");
    // Listed whole twice, to learn what it holds; the walk's opening fails.
    files.FailOpening("/p/Debug/x", 3);
    RunModes modes;
    modes.trash = true;
    modes.keepMarkers = true;
    Run(&heard, modes);
    EXPECT_NE(std::find(heard.outcomes.begin(), heard.outcomes.end(), "cannot list /p/Debug/x: Permission denied"),
              heard.outcomes.end())
        << ::testing::PrintToString(heard.outcomes);
    EXPECT_TRUE(files.Exists("/p/Debug/x/a.obj"));
}

}  // namespace
