// Trees deeper than any path limit, made and checked through descriptors
// only (mkdirat, openat), so no path of them is ever built here.
#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

rlim_t OpenFileLimit()
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

int OpenFolderAt(int fd, const char* name)
{
    return ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void MakeFileAt(int fd, const char* name)
{
    int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << name;
    ::close(file);
}

bool ExistsAt(int fd, const char* name)
{
    struct stat info;
    return ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Goes (and with `make`, first creates) `levels` nested folders called
// `name` down from `top`; the descriptor of the deepest one, or -1.
int Chain(int top, const std::string& name, int levels, bool make)
{
    int fd = ::dup(top);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        if (make && ::mkdirat(fd, name.c_str(), 0755) != 0) {
            ::close(fd);
            return -1;
        }
        int next = OpenFolderAt(fd, name.c_str());
        ::close(fd);
        fd = next;
    }
    return fd;
}

std::string Repeat(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

}  // namespace

TEST(DeepTreeTest, ATreeDeeperThanThePathLimitIsCleanedToTheBottom)
{
    // The engine holds one open folder per level.
    RaiseOpenFileLimit();
    const rlim_t limit = OpenFileLimit();
    ASSERT_GT(limit, 200u) << "too few file descriptors for any deep tree";
    const int levels = static_cast<int>(std::min<rlim_t>(3000, limit - 100));
    // Names long enough that the deepest path is at least twice PATH_MAX.
    const int nameLength = std::max(1, (2 * PATH_MAX) / levels);
    const std::string name(static_cast<std::size_t>(nameLength), 'd');

    TempTree tree;
    Descriptor root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    {
        // walk/d/.../d/{a.obj, keep.cpp, Debug/x.txt}: walked to the bottom.
        ASSERT_EQ(::mkdirat(root.get(), "walk", 0755), 0);
        Descriptor walk(OpenFolderAt(root.get(), "walk"));
        Descriptor bottom(Chain(walk.get(), name, levels, true));
        ASSERT_GE(bottom.get(), 0);
        MakeFileAt(bottom.get(), "a.obj");
        MakeFileAt(bottom.get(), "keep.cpp");
        ASSERT_EQ(::mkdirat(bottom.get(), "Debug", 0755), 0);
        Descriptor debug(OpenFolderAt(bottom.get(), "Debug"));
        MakeFileAt(debug.get(), "x.txt");
    }
    {
        // Debug/d/.../d/y.txt: purged to the bottom and removed.
        ASSERT_EQ(::mkdirat(root.get(), "Debug", 0755), 0);
        Descriptor debug(OpenFolderAt(root.get(), "Debug"));
        Descriptor bottom(Chain(debug.get(), name, levels, true));
        ASSERT_GE(bottom.get(), 0);
        MakeFileAt(bottom.get(), "y.txt");
    }

    std::vector<std::string> lines = CleanLines(tree.root());

    const std::string walkBottom = tree.path("walk") + Repeat("/" + name, levels);
    const std::string debugBottom = tree.path("Debug") + Repeat("/" + name, levels);
    ASSERT_GT(walkBottom.size(), 2u * PATH_MAX);
    EXPECT_EQ(Sorted(lines), Sorted({Deleting(walkBottom + "/a.obj"), Deleting(walkBottom + "/Debug/x.txt"),
                                     Removing(walkBottom + "/Debug"), Deleting(debugBottom + "/y.txt"),
                                     Removing(tree.path("Debug"))}));
    EXPECT_FALSE(ExistsAt(root.get(), "Debug"));
    Descriptor walk(OpenFolderAt(root.get(), "walk"));
    Descriptor bottom(Chain(walk.get(), name, levels, false));
    ASSERT_GE(bottom.get(), 0);
    EXPECT_FALSE(ExistsAt(bottom.get(), "a.obj"));
    EXPECT_FALSE(ExistsAt(bottom.get(), "Debug"));
    EXPECT_TRUE(ExistsAt(bottom.get(), "keep.cpp"));
}

// Restores the descriptor limit when the test is done with it.
class OpenFileLimitGuard {
public:
    OpenFileLimitGuard() { ::getrlimit(RLIMIT_NOFILE, &m_saved); }
    ~OpenFileLimitGuard() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    OpenFileLimitGuard(const OpenFileLimitGuard&) = delete;
    OpenFileLimitGuard& operator=(const OpenFileLimitGuard&) = delete;
    bool Lower(rlim_t count)
    {
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = count;
        return ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }

private:
    struct rlimit m_saved;
};

TEST(DeepTreeTest, RunningOutOfDescriptorsIsReportedAndTheWalkGoesOn)
{
    TempTree tree;
    tree.file("z.obj");
    {
        Descriptor root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        Descriptor bottom(Chain(root.get(), "d", 300, true));
        ASSERT_GE(bottom.get(), 0);
        MakeFileAt(bottom.get(), "a.obj");
    }
    TestRun run(tree.root());
    {
        OpenFileLimitGuard guard;
        ASSERT_TRUE(guard.Lower(100));
        ASSERT_TRUE(run.Start());
    }
    // Some level could not be opened: one message naming it, the bottom
    // untouched, and the rest of the tree cleaned.
    ASSERT_EQ(run.host.messages.size(), 1u);
    const std::string& text = run.host.messages[0].text;
    EXPECT_NE(text.find("\n\n" + tree.root() + "/d/d/"), std::string::npos) << text;
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{Deleting(tree.path("z.obj"))}));
    Descriptor root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Descriptor bottom(Chain(root.get(), "d", 300, false));
    EXPECT_TRUE(ExistsAt(bottom.get(), "a.obj"));
}
