// The refusal of the file system root decides on the folder the run opens,
// not on a path looked at before: a link that another process swaps
// between a decoy folder and "/" while runs start never has a run list
// the root. Every run is a dry run, so that nothing could be deleted even
// if the refusal failed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "child_process.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

enum class Outcome { Decoy, Refused, Other };

struct RaceRun {
    Outcome outcome = Outcome::Other;
    std::string text;  // what a run of neither kind wrote
};

// One dry run on `link`: its standard output is read as it comes, and a run
// that writes anything but the decoy's line is ended at once (a walk of
// the whole root would take long, and it has failed already).
RaceRun DryRun(const std::string& link, const std::string& decoyLine, const std::string& refusal)
{
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    ChildOptions options;
    options.stdoutFd = out[1];
    options.stderrFd = err[1];
    ChildProcess child({TarnwickPath(), "--dry-run", link}, options);
    ::close(out[1]);
    ::close(err[1]);
    RaceRun run;
    std::string text;
    pollfd wait = {out[0], POLLIN, 0};
    while (::poll(&wait, 1, 60000) == 1) {
        char buffer[4096];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (decoyLine.compare(0, text.size(), text, 0, std::min(text.size(), decoyLine.size())) != 0 ||
            text.size() > decoyLine.size())
            break;
    }
    const bool tooMuch = text != decoyLine && !text.empty();
    if (tooMuch) child.Signal(SIGKILL);
    ::close(out[0]);
    const int status = child.Wait();
    const std::string errors = ReadToEnd(err[0]);
    ::close(err[0]);
    if (!tooMuch && status == 0 && text == decoyLine && errors.empty())
        run.outcome = Outcome::Decoy;
    else if (!tooMuch && status == 2 && text.empty() && errors == refusal)
        run.outcome = Outcome::Refused;
    else
        run.text = "status " + std::to_string(status) + "\n" + text.substr(0, 300) + errors.substr(0, 300);
    return run;
}

}  // namespace

TEST(RootRaceTest, ALinkSwappedToTheRootDuringTheRefusalIsNeverListed)
{
    TempTree tree, outside;
    outside.file("canary.obj", "keep");
    tree.file("decoy/a.obj");
    tree.link("link", tree.path("decoy"));
    tree.link("spare", "/");
    const std::string link = tree.path("link");
    const std::string decoyLine = "Would delete file " + link + "/a.obj\n";
    const std::string refusal = "tarnwick: refusing to clean '" + link + "': it is the file system root\n";

    // Exchanges the two links, atomically, as fast as it can.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop.load()) ::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, tree.path("spare").c_str(), RENAME_EXCHANGE);
    });
    int decoy = 0, refused = 0;
    const int kRuns = 1000;
    for (int i = 0; i < kRuns; ++i) {
        RaceRun run = DryRun(link, decoyLine, refusal);
        if (run.outcome == Outcome::Decoy) ++decoy;
        if (run.outcome == Outcome::Refused) ++refused;
        if (run.outcome == Outcome::Other) {
            ADD_FAILURE() << "run " << i << " listed more than the decoy, or failed:\n" << run.text;
            break;
        }
    }
    stop = true;
    swapper.join();
    // Both kinds of run happened: the race was really run.
    EXPECT_GT(decoy, 0);
    EXPECT_GT(refused, 0);
    std::printf("%d runs listed the decoy, %d were refused\n", decoy, refused);
    EXPECT_EQ(outside.read("canary.obj"), "keep");
    EXPECT_TRUE(tree.exists("decoy/a.obj"));
}
