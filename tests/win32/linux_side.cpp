/*
 * Carries work from a Windows test to the Linux side. RunShell writes a script to a scratch file,
 * starts /bin/sh on it and polls for a status file, then returns the output or fails the test. Its
 * callers put UnixPath and Quoted around file names to make them fit for the shell. ShellTree
 * builds on these: its methods run small scripts in the tree's root, and its destructor clears the
 * tree the same way.
 */
#include "linux_side.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Binary, so line ends arrive unchanged and the status can be compared with "0\n". A file that
// cannot be opened gives an empty string.
std::string ReadWhole(const std::string& windowsPath)
{
    std::ifstream in(windowsPath, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& windowsPath)
{
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A fresh file name in the temporary folder, outside every test tree.
std::string ScratchName()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char unique[MAX_PATH];
    // With 0 as its number the call also creates the empty file, which reserves the name; the
    // caller has to delete it.
    GetTempFileNameA(base, "sh", 0, unique);
    return unique;
}

const DWORD kShellTimeoutMs = 60000;

}  // namespace

std::string UnixPath(const std::string& windowsPath)
{
    using UnixFileName = char*(CDECL*)(const WCHAR*);
    // Only Wine's kernel32 exports this function. It is looked up once, at the first call, and
    // stays null on real Windows.
    static const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) {
        ADD_FAILURE() << "not running under Wine";
        return std::string();
    }
    // One wide character for each byte and one for the terminator; the conversion never needs
    // more.
    std::wstring wide(windowsPath.size() + 1, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    // The length counts the terminator. A failed conversion gives 0 and leaves a single null
    // character, an empty path.
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 1);
    char* unix = unixFileName(wide.c_str());
    if (unix == nullptr) {
        ADD_FAILURE() << "no Linux path for " << windowsPath;
        return std::string();
    }
    std::string result = unix;
    // Wine takes this buffer from the process heap, so it goes back there and not to free().
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string RunShell(const std::string& script)
{
    const std::string scratch = ScratchName();
    // The status is written under a .part name and then renamed, so once the status file exists it
    // is complete, and so are the outputs written before it.
    const std::string out = scratch + ".out", err = scratch + ".err", status = scratch + ".status";
    {
        // Binary keeps carriage returns out of the script. The block around it closes the file
        // before the shell is started.
        std::ofstream wrapper(scratch, std::ios::binary | std::ios::trunc);
        // clang-format off
        wrapper << "( set -e\n" << script << "\n) >" << Quoted(UnixPath(out)) << " 2>" << Quoted(UnixPath(err)) << "\n"
                << "echo $? >" << Quoted(UnixPath(status) + ".part") << "\n"
                << "mv " << Quoted(UnixPath(status) + ".part") << " " << Quoted(UnixPath(status)) << "\n";
        // clang-format on
    }
    std::string command = "/bin/sh \"" + UnixPath(scratch) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write to its command line, so it gets the string's own buffer and not
    // c_str().
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << command << ": error " << GetLastError();
        DeleteFileA(scratch.c_str());
        return std::string();
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The process handle of a Linux program cannot be waited on under
    // Wine; its status file appears when it is done.
    const ULONGLONG deadline = GetTickCount64() + kShellTimeoutMs;
    while (!Exists(status) && GetTickCount64() < deadline) Sleep(1);
    std::string output;
    if (!Exists(status)) {
        ADD_FAILURE() << "the shell did not finish within " << kShellTimeoutMs << " ms:\n" << script;
    } else if (ReadWhole(status) != "0\n") {
        ADD_FAILURE() << "the shell failed with status " << ReadWhole(status) << "script:\n"
                      << script << "\nerrors:\n"
                      << ReadWhole(err);
    } else {
        output = ReadWhole(out);
    }
    for (const std::string& file : {scratch, out, err, status}) DeleteFileA(file.c_str());
    return output;
}

ShellTree::ShellTree() = default;

// Runs before the base class's destructor. The "|| true" is needed because RunShell uses set -e: a
// file system without these flags would otherwise end the script before rm.
ShellTree::~ShellTree()
{
    // Flags and permissions a test took away go back first, so that
    // everything can be removed; nothing here follows a link.
    const std::string root = Quoted(unix());
    // clang-format off
    RunShell("chattr -R -i " + root + " 2>/dev/null || true\n"
             "chmod -R u+rwX " + root + " 2>/dev/null || true\n"
             "rm -rf " + root);
    // clang-format on
}

std::string ShellTree::unix(const std::string& relative) const
{
    return UnixPath(relative.empty() ? root() : path(relative));
}

std::string ShellTree::shell(const std::string& script) const
{
    // Under set -e a failing cd ends the script, so it never runs in another folder.
    return RunShell("cd " + Quoted(unix()) + "\n" + script);
}

bool ShellTree::immutable(const std::string& relative) const
{
    // As the condition of an if, a failing chattr does not end the script; it only leaves the
    // output empty.
    return shell("if chattr +i " + Quoted(relative) + " 2>/dev/null; then echo set; fi") == "set\n";
}

std::vector<std::string> ShellTree::listing() const
{
    // A folder a with a file b in it gives "a/" and "a/b"; -mindepth 1 leaves out the root itself.
    // LC_ALL=C makes the order independent of the machine's language.
    std::string output = shell("find . -mindepth 1 \\( -type l -printf '%P -> %l\\n' \\) -o "
                               "\\( -type d -printf '%P/\\n' \\) -o -printf '%P\\n' | LC_ALL=C sort");
    std::vector<std::string> entries;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) entries.push_back(line);
    return entries;
}
