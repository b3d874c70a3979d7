// "Cleaning Log.txt" in the current directory is written only as a regular
// file of its own: a link (a hard link too), a pipe, a device or a socket
// of that name is refused after the cleaning, without a byte written
// anywhere, and the run never blocks on it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "mounts_expected.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

const char kLog[] = "Cleaning Log.txt";

struct Obstacle {
    const char* name;
    // Makes "Cleaning Log.txt" in `cwd`; `outside` is a folder outside it.
    // False when this system cannot make it.
    std::function<bool(const TempTree& cwd, const TempTree& outside)> make;
    const char* reason;
};

void PrintTo(const Obstacle& o, std::ostream* out) { *out << o.name; }

bool MakeSocket(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

const Obstacle kObstacles[] = {
    {"LinkToAFileOutside",
     [](const TempTree& cwd, const TempTree& outside) {
         outside.file("victim.txt", "precious\n");
         cwd.link(kLog, outside.path("victim.txt"));
         return true;
     },
     "it is a symbolic link"},
    {"DanglingLink",
     [](const TempTree& cwd, const TempTree& outside) {
         cwd.link(kLog, outside.path("made-through-the-link.txt"));
         return true;
     },
     "it is a symbolic link"},
    {"LinkToADevice",
     [](const TempTree& cwd, const TempTree&) {
         cwd.link(kLog, "/dev/null");
         return true;
     },
     "it is a symbolic link"},
    {"HardLinkToAFileOutside",
     [](const TempTree& cwd, const TempTree& outside) {
         outside.file("victim.txt", "precious\n");
         return ::link(outside.path("victim.txt").c_str(), cwd.path(kLog).c_str()) == 0;
     },
     "it has other names (hard links)"},
    {"Fifo", [](const TempTree& cwd, const TempTree&) { return ::mkfifo(cwd.path(kLog).c_str(), 0644) == 0; },
     "it is a named pipe (FIFO)"},
    {"Device",
     [](const TempTree& cwd, const TempTree&) {
         return ::mknod(cwd.path(kLog).c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;  // like /dev/null
     },
     "it is a device"},
    {"Socket", [](const TempTree& cwd, const TempTree&) { return MakeSocket(cwd.path(kLog)); }, "it is a socket"},
};

// The run from `cwd`, ended by `timeout` should it block on the log file
// (status 124 then).
ProcessResult RunFrom(const std::string& cwd, std::vector<std::string> args)
{
    args.insert(args.begin(), {"timeout", "60", TarnwickPath()});
    ProcessOptions options;
    options.cwd = cwd;
    return RunProcess(args, options);
}

class LogFileObstacleTest : public ::testing::TestWithParam<Obstacle> {};

}  // namespace

TEST_P(LogFileObstacleTest, IsRefusedAfterTheCleaningAndLeftAsItWas)
{
    for (bool dryRun : {false, true}) {
        TempTree tree, cwd, outside;
        tree.file("a.obj");
        if (!GetParam().make(cwd, outside)) GTEST_SKIP() << "cannot make this kind of file here";
        const std::vector<std::string> before = Snapshot(cwd.root()), outsideBefore = Snapshot(outside.root());
        std::vector<std::string> args = {"--log-file", tree.root()};
        if (dryRun) args.insert(args.begin(), "--dry-run");
        ProcessResult result = RunFrom(cwd.root(), args);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.out, (dryRun ? "Would delete file " : "Deleting file ") + tree.path("a.obj") + "\n");
        EXPECT_EQ(result.err, std::string("tarnwick: cannot write the log file Cleaning Log.txt: ") +
                                  GetParam().reason +
                                  (dryRun ? " (nothing was changed)\n" : " (the cleaning was done)\n"));
        EXPECT_EQ(tree.exists("a.obj"), dryRun);
        EXPECT_EQ(Snapshot(cwd.root()), before);
        EXPECT_EQ(Snapshot(outside.root()), outsideBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, LogFileObstacleTest, ::testing::ValuesIn(kObstacles),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe that has a reader gets no line either: it would take the log
// away from the file it was asked to be, or block once the reader stops.
TEST(LogFileTest, AFifoWithAReaderIsRefusedAndGetsNothing)
{
    TempTree tree, cwd;
    tree.file("a.obj");
    ASSERT_EQ(::mkfifo(cwd.path(kLog).c_str(), 0644), 0);
    int reader = ::open(cwd.path(kLog).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ProcessResult result = RunFrom(cwd.root(), {"--log-file", tree.root()});
    char byte;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "a byte reached the pipe";
    ::close(reader);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        result.err,
        "tarnwick: cannot write the log file Cleaning Log.txt: it is a named pipe (FIFO) (the cleaning was done)\n");
    EXPECT_FALSE(tree.exists("a.obj"));
}

// A regular log file on a file system that fills up: the system's reason,
// after the cleaning. A private mount namespace keeps the small file
// system to the one run.
TEST(LogFileTest, AFileSystemThatFillsUpIsReportedAfterTheCleaning)
{
    TempTree tree, cwd;
    for (int i = 0; i < 200; ++i) tree.file("f" + std::to_string(i) + ".obj");
    ProcessResult result = RunProcess(
        {"unshare", "-m", "sh", "-c",
         "mount --make-rprivate / && mount -t tmpfs -o size=4k tarnwick-test \"$1\" && cd \"$1\" && exec \"$2\" "
         "--log-file \"$3\"",
         "sh", cwd.root(), TarnwickPath(), tree.root()});
    // unshare(1) refused, or a mount failed: tarnwick never ran.
    if (result.err.rfind("unshare: ", 0) == 0 ||
        (result.status != 1 && result.err.find("tarnwick:") == std::string::npos))
        SKIP_WITHOUT_MOUNTS("no private tmpfs could be mounted: " + result.err);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(SplitLines(result.out).size(), 200u);
    EXPECT_EQ(result.err, std::string("tarnwick: cannot write the log file Cleaning Log.txt: ") +
                              std::strerror(ENOSPC) + " (the cleaning was done)\n");
    EXPECT_TRUE(tree.listing().empty());
}
