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

std::size_t g_standardOutputBlock = 0;  // ChooseOutputBlocks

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
}

// Lines that go to a file go in blocks of the output stream's own, each
// in one write. A dry run's in large ones: the run writes a line for each
// entry it would act on, and nothing is deleted that a line lost in a full
// disk or a killed process would have named. A run that deletes in blocks
// of the size the run time would buffer in (st_blksize, at most BUFSIZ):
// no more of its lines wait in memory than with the run time's buffer,
// and each goes out before its deletion is attempted as there; what the
// blocks save is the run time's work per line. A pipe or a terminal,
// whose reader may act on each line as it comes, keeps the run time's
// buffering. (The run time reads what standard output is on its first
// write; this fstat stands for that one.)
void ChooseOutputBlocks(bool dryRun)
{
    struct stat out;
    if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return;
    const std::size_t kDryRunBlock = std::size_t{64} * 1024;
    const auto runTimeBuffer = static_cast<std::size_t>(out.st_blksize);
    g_standardOutputBlock = dryRun                                        ? kDryRunBlock
                            : runTimeBuffer > 0 && runTimeBuffer < BUFSIZ ? runTimeBuffer
                                                                          : BUFSIZ;
}

std::size_t OutputBlockSize(std::FILE* stream) { return stream == stdout ? g_standardOutputBlock : 0; }

bool WriteBlock(std::FILE* stream, const char* data, std::size_t length)
{
    if (std::fflush(stream) != 0) return false;
    while (length > 0) {
        const ssize_t written = ::write(::fileno(stream), data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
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
