// The command line on POSIX systems.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../engine/posix/file_system_posix.h"
#include "program_path.h"

namespace {

// The log's writes to a file: 64 KiB, the size the kernel's own readers
// and writers of files work in best on the file systems measured.
// (The run time sizes a buffer it makes itself by the file system alone.)
char g_fileOutputBuffer[64 * 1024];

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// gio restores from the trash only through gvfs's trash backend, which
// gvfs knows by its mount file, where gvfs itself looks for it.
bool GvfsHasTrash()
{
    const char* folder = std::getenv("GVFS_MOUNTABLE_DIR");
    const char* extension = std::getenv("GVFS_MOUNTABLE_EXTENSION");
    const std::string file = std::string("/trash") + (extension != nullptr && *extension ? extension : ".mount");
    if (folder != nullptr && *folder != '\0') return IsRegularFile(folder + file);
    return IsRegularFile("/usr/share/gvfs/mounts" + file) || IsRegularFile("/usr/local/share/gvfs/mounts" + file);
}

}  // namespace

void PrepareProcess()
{
    // A closed standard output shows as a failed write, which ends the run
    // quietly, instead of a signal that would end it between a deletion
    // and its report.
    std::signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    // A log that goes to a file goes in large writes, as many lines a
    // write as the buffer holds: the run writes a line for each action. A
    // pipe or a terminal, whose reader may act on each line as it comes,
    // keeps the run time's buffering. (The run time reads what standard
    // output is on its first write anyway; this is that one fstat, sooner.)
    struct stat out;
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode))
        std::setvbuf(stdout, g_fileOutputBuffer, _IOFBF, sizeof g_fileOutputBuffer);
}

int ProcessorCount()
{
#ifdef __linux__
    // Those it may run on, as a CPU set or `taskset` narrows them, not all there are.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

namespace {
FileIdentity IdentityOf(const struct stat& info)
{
    FileIdentity identity;
    identity.volume = static_cast<std::uint64_t>(info.st_dev);
    identity.file = static_cast<std::uint64_t>(info.st_ino);
    return identity;
}
}  // namespace

bool StreamFileIdentity(std::FILE* stream, FileIdentity& identity)
{
    struct stat info;
    if (::fstat(::fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity = IdentityOf(info);
    return true;
}

bool LogFileIdentity(const char* path, bool make, FileIdentity& identity)
{
    struct stat info;
    if (::lstat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;
        identity = IdentityOf(info);
        return true;
    }
    if (errno != ENOENT || !make) return false;
    // Made without opening it, and never through a link: a name made a
    // link meanwhile fails, and the log file's own open is its first.
    if (::mknod(path, S_IFREG | 0666, 0) != 0 || ::lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity = IdentityOf(info);
    return true;
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int LastWriteError() { return errno != 0 ? errno : EIO; }

std::string SystemTextAsUtf8(const std::string& text) { return text; }

std::vector<std::string> ProgramArguments(int argc, char* argv[])
{
    return std::vector<std::string>(argv, argv + argc);
}

bool EnvironmentVariable(const char* name, std::string& value)
{
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value = text;
    return true;
}

bool IsTextConsole(std::FILE* stream)
{
    (void)stream;
    return false;
}

bool WriteToConsole(std::FILE* stream, const char* text, std::size_t length)
{
    (void)stream, (void)text, (void)length;
    return false;
}

std::string RestoreHint()
{
    std::vector<std::string> ways = {"the file manager's trash"};
    if (!FindInPath("gio").empty() && GvfsHasTrash()) ways.emplace_back("gio trash --restore");
    if (!FindInPath("trash-restore").empty()) ways.emplace_back("trash-restore");
    std::string hint = ways.front();
    for (std::size_t i = 1; i < ways.size(); ++i) hint += (i + 1 == ways.size() ? " or " : ", ") + ways[i];
    return hint;
}
