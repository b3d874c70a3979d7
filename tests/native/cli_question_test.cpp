// The question before deleting, asked through a real pseudo-terminal: the
// preview's summary and warnings, then "Delete these? [y/N] "; only y or
// yes goes on. And Ctrl+C in the middle of a run on a terminal: the
// progress line cleared, then how much had gone.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_summary.h"
#include "tarnwick_process.h"
#include "terminal_run.h"
#include "temp_tree.h"

namespace {

struct AnswerCase {
    const char* name;
    const char* keys;  // what the user types at the question
    bool goesOn;
};

class QuestionTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(QuestionTest, OnlyYesDeletes)
{
    TempTree tree;
    tree.file("game.sln");
    tree.file("Debug/a.obj", "12345");
    tree.file("b.pdb");
    TerminalRun run({tree.root()}, {});
    ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
    // The preview came first, and changed nothing.
    EXPECT_NE(run.Shown().find("Would delete (dry run, nothing was changed):"), std::string::npos) << run.Shown();
    EXPECT_NE(run.Shown().find("  Total                           2 files"), std::string::npos) << run.Shown();
    EXPECT_EQ(run.Shown().find("warning"), std::string::npos) << run.Shown();
    EXPECT_TRUE(tree.exists("Debug/a.obj"));
    run.Type(GetParam().keys);
    const int status = run.Finish();
    EXPECT_EQ(status, GetParam().goesOn ? 0 : 1) << run.Shown();
    EXPECT_EQ(tree.exists("Debug/a.obj"), !GetParam().goesOn);
    EXPECT_EQ(tree.exists("b.pdb"), !GetParam().goesOn);
    EXPECT_TRUE(tree.exists("game.sln"));
    if (GetParam().goesOn) {
        EXPECT_NE(run.Shown().find("Deleting file " + tree.path("b.pdb")), std::string::npos) << run.Shown();
    } else {
        EXPECT_NE(run.Shown().find("tarnwick: nothing was deleted"), std::string::npos) << run.Shown();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionTest,
                         ::testing::Values(AnswerCase{"No", "n\n", false}, AnswerCase{"Empty", "\n", false},
                                           AnswerCase{"EndOfInput", "\x04", false}, AnswerCase{"CtrlC", "\x03", false},
                                           AnswerCase{"Other", "yess\n", false}, AnswerCase{"Y", "y\n", true},
                                           AnswerCase{"Yes", "YES\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The question's summary has the sizes the run will free, as --summary
// shows them after it.
TEST(QuestionTest, TheSummaryBeforeTheQuestionHasTheSizes)
{
    TempTree tree;
    tree.file("game.sln");
    tree.file("Debug/a.obj", std::string(2048, 'a'));
    tree.file("b.pdb", std::string(1024, 'b'));
    TerminalRun run({tree.root()}, {});
    ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
    EXPECT_NE(run.Shown().find("  Total                           2 files      3.0 KiB (3072 bytes)"),
              std::string::npos)
        << run.Shown();
    run.Type("n\n");
    EXPECT_EQ(run.Finish(), 1);
    EXPECT_TRUE(tree.exists("Debug/a.obj"));
}

// A "y" typed before the question was there (for something else, or in
// haste) does not answer it: only what is typed after it does.
TEST(QuestionTest, WhatWasTypedBeforeTheQuestionAnswersNothing)
{
    TempTree tree;
    tree.file("game.sln");
    tree.file("Debug/a.obj");
    TerminalRun run({tree.root()}, {});
    run.Type("y\n");
    ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
    run.Type("n\n");
    EXPECT_EQ(run.Finish(), 1) << run.Shown();
    EXPECT_TRUE(tree.exists("Debug/a.obj"));
    EXPECT_NE(run.Shown().find("tarnwick: nothing was deleted"), std::string::npos) << run.Shown();
}

// An --exclude that matched nothing is named once, before the question,
// where it can still change the answer; the run after it says it no more.
TEST(QuestionTest, AnExcludeThatMatchedNothingIsNamedOnceBeforeTheQuestion)
{
    TempTree tree;
    tree.file("game.sln");
    tree.file("Debug/a.obj");
    TerminalRun run({"--exclude", "nothing.*", tree.root()}, {});
    ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
    const std::string warning = "tarnwick: --exclude 'nothing.*' matched nothing";
    EXPECT_NE(run.Shown().find(warning), std::string::npos) << run.Shown();
    run.Type("y\n");
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    EXPECT_EQ(run.Shown().find(warning), run.Shown().rfind(warning)) << run.Shown();
    EXPECT_FALSE(tree.exists("Debug/a.obj"));
}

// The warnings: DIRECTORY is the home folder, and it holds no solution or
// project file. --trash asks its own question.
TEST(QuestionTest, TheHomeFolderAndATreeWithoutProjectsAreNamed)
{
    TempTree tree;
    tree.file("a.obj");
    TerminalRun run({"--trash", tree.root()}, {"HOME=" + tree.root(), "XDG_DATA_HOME=" + tree.path("data")});
    ASSERT_TRUE(run.WaitFor("Move these to the trash? [y/N] ")) << run.Shown();
    EXPECT_NE(run.Shown().find("tarnwick: warning: '" + tree.root() + "' is your home folder"), std::string::npos)
        << run.Shown();
    EXPECT_NE(run.Shown().find("holds no Visual Studio solution or project file"), std::string::npos) << run.Shown();
    run.Type("n\n");
    EXPECT_EQ(run.Finish(), 1);
    EXPECT_TRUE(tree.exists("a.obj"));
}

TEST(QuestionTest, SeveralFoldersHaveOnePreviewAndOneQuestion)
{
    for (const char* answer : {"n\n", "y\n"}) {
        TempTree tree;
        tree.file("a/a.sln");
        tree.file("a/a.obj", "12345");
        tree.file("b/b.obj", "123");
        TerminalRun run({tree.path("a"), tree.path("b")}, {"TARNWICK_CONFIG="});
        ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
        const std::string shown = run.Shown();
        EXPECT_NE(shown.find("  Total                           2 files          8 B (8 bytes)"), std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("Would delete ("), shown.rfind("Would delete (")) << shown;
        // The warning names the folder that holds no project, only it.
        EXPECT_NE(shown.find("warning: '" + tree.path("b") + "' holds no Visual Studio"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("warning: '" + tree.path("a") + "'"), std::string::npos) << shown;
        run.Type(answer);
        const bool yes = answer[0] == 'y';
        EXPECT_EQ(run.Finish(), yes ? 0 : 1);
        EXPECT_EQ(tree.exists("a/a.obj"), !yes);
        EXPECT_EQ(tree.exists("b/b.obj"), !yes);
    }
}

// Nothing asks with --yes, --dry-run or --json, nor without a terminal.
TEST(QuestionTest, NothingAsksWhenTheRunSaysSoOrNoOneIsThere)
{
    for (const char* flag : {"-y", "--yes", "--dry-run", "--json"}) {
        TempTree tree;
        tree.file("a.obj");
        TerminalRun run({flag, tree.root()}, {});
        EXPECT_EQ(run.Finish(), 0) << flag << run.Shown();
        EXPECT_EQ(run.Shown().find("[y/N]"), std::string::npos) << flag << run.Shown();
        EXPECT_EQ(tree.exists("a.obj"), std::string(flag) == "--dry-run") << flag;
    }
    TempTree tree;
    tree.file("a.obj");
    ProcessResult piped = RunTarnwick({tree.root()});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_FALSE(tree.exists("a.obj"));
}

// Nothing would go: a tree without by-products, or a DIRECTORY that
// cannot be listed, ends after the preview without a question.
TEST(QuestionTest, NothingToDeleteAsksNothing)
{
    TempTree tree;
    tree.file("main.cpp");
    struct Case {
        std::string directory;
        int status;
    };
    for (const Case& c : {Case{tree.root(), 0}, Case{tree.path("missing"), 1}}) {
        TerminalRun run({c.directory}, {});
        EXPECT_EQ(run.Finish(), c.status) << c.directory << run.Shown();
        EXPECT_EQ(run.Shown().find("[y/N]"), std::string::npos) << run.Shown();
    }
    EXPECT_TRUE(tree.exists("main.cpp"));
}

// A preview that found nothing asks nothing, and the run ends there: what
// appears after the preview was never shown, and stays. The preview's
// warnings (excludes that matched nothing) outgrow the terminal's buffer,
// so it is held there, walked but not done, while the file appears.
TEST(QuestionTest, WhatAppearsAfterAPreviewThatFoundNothingStays)
{
    TempTree tree;
    tree.file("game.sln");
    tree.file("main.cpp");
    std::vector<std::string> args;
    for (int i = 0; i < 3000; ++i)
        args.insert(args.end(),
                    {"--exclude", "a-pattern-that-matches-nothing-in-this-tree-at-all-" + std::to_string(i)});
    args.push_back(tree.root());
    TerminalRun run(args, {});
    ASSERT_TRUE(run.WaitFor("matched nothing")) << run.Shown().substr(0, 400);
    tree.file("late.obj");
    EXPECT_EQ(run.Finish(), 0) << run.Shown().substr(run.Shown().size() - 400);
    EXPECT_EQ(run.Shown().find("[y/N]"), std::string::npos);
    EXPECT_TRUE(tree.exists("late.obj"));
}

// In a git work tree the question's summary names the new work that
// stays, and the answer keeps it too.
TEST(QuestionTest, TheSummaryNamesTheNewWorkThatStays)
{
    TempTree tree;
    tree.file("game.sln");
    tree.file(".gitignore", "*.obj\n");
    for (const std::vector<std::string>& git :
         {std::vector<std::string>{"init", "-q"}, std::vector<std::string>{"add", "game.sln", ".gitignore"},
          std::vector<std::string>{"-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "-q", "-m",
                                   "first"}}) {
        std::vector<std::string> argv = {"git", "-C", tree.root()};
        argv.insert(argv.end(), git.begin(), git.end());
        ASSERT_EQ(RunProcess(argv).status, 0) << git[0];
    }
    tree.file("main.obj");
    tree.file("assets/levels/e2m1.map");
    TerminalRun run({tree.root()}, {});
    ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
    EXPECT_NE(run.Shown().find("  Total                           1 file"), std::string::npos) << run.Shown();
    EXPECT_NE(run.Shown().find("  Kept as new work git does not ignore: 1 file\r\n    " +
                               tree.path("assets/levels/e2m1.map") + "\r\n"),
              std::string::npos)
        << run.Shown();
    run.Type("y\n");
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    EXPECT_FALSE(tree.exists("main.obj"));
    EXPECT_TRUE(tree.exists("assets/levels/e2m1.map"));
}

// Ctrl+C while the run is held on its standard output: the progress line
// is cleared, and the last line says how much had gone, as the tree shows.
TEST(InterruptTest, TheLastLineSaysHowMuchHadGone)
{
    TempTree tree;
    const int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i) tree.file("f/with-a-long-name-for-the-pipe-" + std::to_string(i) + ".obj", "abc");
    tree.file("Debug/x.obj");
    TerminalRun run({"-y", "--summary", tree.root()}, {}, true);
    ASSERT_TRUE(run.WaitFor("folders scanned")) << run.Shown();
    run.Signal(SIGINT);
    EXPECT_EQ(run.Finish(), 130) << run.Shown();
    int gone = 0;
    for (int i = 0; i < kFiles; ++i)
        if (!tree.exists("f/with-a-long-name-for-the-pipe-" + std::to_string(i) + ".obj")) ++gone;
    EXPECT_GT(gone, 0);
    EXPECT_LT(gone, kFiles);
    const std::string shown = run.Shown();
    const std::size_t stopped = shown.find("tarnwick: stopped by SIGINT");
    ASSERT_NE(stopped, std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("\r\033[K", stopped), stopped - 4) << shown.substr(0, 400);
    // The lines a stop kept from being attempted are answered, and counted last.
    std::size_t answers = 0;
    const std::string& lines = run.Output();
    for (std::size_t at = lines.find("Stopped before deleting file "); at != std::string::npos;
         at = lines.find("Stopped before deleting file ", at + 1))
        ++answers;
    const std::string left = answers == 0 ? ""
                                          : "; not attempted: " + std::to_string(answers) +
                                                (answers == 1 ? " file" : " files") + " and 0 folders";
    // Debug may come first where the listing does not follow the names' hash.
    const bool debugGone = !tree.exists("Debug");
    const int deleted = gone + (tree.exists("Debug/x.obj") ? 0 : 1);
    const std::string expected = "tarnwick: interrupted after deleting " + std::to_string(deleted) + " files (" +
                                 HumanSize(static_cast<std::uint64_t>(gone) * 3) + ") and removing " +
                                 (debugGone ? "1 folder" : "0 folders") + left + "\r\n";
    EXPECT_EQ(shown.size() >= expected.size() ? shown.substr(shown.size() - expected.size()) : shown, expected);
}

// A project with by-products, and below it a repository whose HEAD is a
// named pipe: git, reading it, waits until it is opened for writing.
bool MakeRepositoryGitCannotRead(TempTree& tree)
{
    tree.file("game.sln");
    tree.file("b.pdb");
    tree.folder("inner/.git/objects");
    tree.folder("inner/.git/refs");
    tree.file("inner/Debug/a.obj");
    return ::mkfifo(tree.path("inner/.git/HEAD").c_str(), 0644) == 0;
}

// A stop while the preview walks (held on git, which reads a repository's
// HEAD, a named pipe): no question, nothing deleted, and the exit status
// of the signal, with or without the question per project.
TEST(QuestionTest, AStopDuringThePreviewEndsTheRunWithTheSignalsStatus)
{
    for (const std::vector<std::string>& flags : {std::vector<std::string>{}, std::vector<std::string>{"-i"}}) {
        TempTree tree;
        ASSERT_TRUE(MakeRepositoryGitCannotRead(tree));
        std::vector<std::string> args = flags;
        args.insert(args.end(), {"--git-timeout", "60", tree.root()});
        TerminalRun run(args, {});
        // The pipe opens for writing once git is there to read it; held open,
        // git waits on it.
        int head = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((head = ::open(tree.path("inner/.git/HEAD").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               std::chrono::steady_clock::now() < deadline)
            ::usleep(10000);
        ASSERT_GE(head, 0) << "git never read the repository";
        run.Signal(SIGINT);
        const int status = run.Finish();
        ::close(head);
        const std::string shown = run.Shown();
        EXPECT_EQ(status, 130) << shown;
        EXPECT_NE(shown.find("tarnwick: stopped by SIGINT"), std::string::npos) << shown;
        EXPECT_NE(shown.find("tarnwick: nothing was deleted"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("[y/N"), std::string::npos) << shown;
        EXPECT_TRUE(tree.exists("b.pdb"));
        EXPECT_TRUE(tree.exists("inner/Debug/a.obj"));
    }
}

// A repository git never answers for (its HEAD a named pipe): the preview
// waits out the time limit once, and the run after the question keeps the
// repository at once, as the preview said, without waiting again.
TEST(QuestionTest, ARepositoryGitDidNotAnswerForIsNotWaitedForTwice)
{
    TempTree tree;
    ASSERT_TRUE(MakeRepositoryGitCannotRead(tree));
    TerminalRun run({"--git-timeout", "3", tree.root()}, {});
    ASSERT_TRUE(run.WaitFor("Delete these? [y/N] ")) << run.Shown();
    EXPECT_NE(run.Shown().find("(git did not answer within 3 s)"), std::string::npos) << run.Shown();
    const auto answered = std::chrono::steady_clock::now();
    run.Type("y\n");
    EXPECT_EQ(run.Finish(), 1) << run.Shown();
    EXPECT_LT(std::chrono::steady_clock::now() - answered, std::chrono::milliseconds(2500));
    EXPECT_FALSE(tree.exists("b.pdb"));
    EXPECT_TRUE(tree.exists("inner/Debug/a.obj"));
}

}  // namespace
