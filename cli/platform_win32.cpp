// The command line on Windows: tarnwick-cli.exe, a console program on the
// ANSI Win32 calls, with paths in the system's ANSI code page.
#include "platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <mbctype.h>
#include <objbase.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../engine/cleaning_rules.h"
#include "../engine/win32_services.h"
#include "full_path.h"

// The run time leaves the arguments as typed: a DIRECTORY holding * or ?
// names that folder, never whatever the pattern happens to match.
extern "C" int _dowildcard;
int _dowildcard = 0;

const char kFileSystemRootName[] = "the root of a drive or share";

namespace {

// The engine compares paths with _mbscmp and folds them with the run
// time's multibyte functions; they must follow the ANSI code page in which
// the system hands us the names, before any static object is built.
struct AnsiMultibyteCodePage {
    AnsiMultibyteCodePage() { _setmbcp(_MB_CP_ANSI); }
};
AnsiMultibyteCodePage s_codePage __attribute__((init_priority(101)));

// A console shows the bytes it is given in its own (OEM) code page, so a
// name such as "café.obj" would show as "cafΘ.obj". While the program
// runs its console shows the ANSI code page the paths are written in; the
// console's own is given back at the end, also after Ctrl+C.
UINT s_consoleCodePage = 0;

void RestoreConsoleCodePage()
{
    if (s_consoleCodePage != 0) SetConsoleOutputCP(s_consoleCodePage);
}

BOOL WINAPI RestoreOnInterrupt(DWORD)
{
    RestoreConsoleCodePage();
    return FALSE;  // and the process ends as it would have
}

bool IsConsole(HANDLE handle)
{
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != FALSE;
}

void ShowAnsiNamesOnConsole()
{
    if (!IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) && !IsConsole(GetStdHandle(STD_ERROR_HANDLE))) return;
    UINT current = GetConsoleOutputCP();
    if (current == 0 || current == GetACP() || !SetConsoleOutputCP(GetACP())) return;
    s_consoleCodePage = current;
    std::atexit(RestoreConsoleCodePage);
    SetConsoleCtrlHandler(RestoreOnInterrupt, TRUE);
}

// Where the folder `path` really is, links and junctions followed; empty
// when it cannot be opened.
CString FinalFolderOf(const CString& path)
{
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return CString();
    CString final = FinalPathOf(handle);
    CloseHandle(handle);
    return final;
}

// Whether `text` starts with the ASCII `prefix`, in any letter case.
bool StartsWith(const std::string& text, const char* prefix)
{
    std::size_t length = std::strlen(prefix);
    return text.size() >= length && _strnicmp(text.c_str(), prefix, length) == 0;
}

// A full path that names a root: "C:\", "\\server\share\" or
// "\\server\", "\\?\Volume{...}\", in any of the forms the system gives
// them ("\\?\C:\", "\\.\C:\", "\\?\UNC\server\share\").
bool IsRootSpelling(std::string path)
{
    if (StartsWith(path, "\\\\?\\UNC\\"))
        path = "\\\\" + path.substr(8);
    else if (StartsWith(path, "\\\\?\\") || StartsWith(path, "\\\\.\\"))
        path = path.substr(4);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.size() == 2 && path[1] == ':') return true;
    if (StartsWith(path, "Volume{")) return path.find('\\') == std::string::npos;
    if (!StartsWith(path, "\\\\")) return path.empty();
    // A share's root holds at most two names: the server and the share.
    std::size_t first = path.find_first_of("\\/", 2);
    return first == std::string::npos || path.find_first_of("\\/", first + 1) == std::string::npos;
}

}  // namespace

void PrepareProcess()
{
    // Log lines end the way a console program's lines do on Windows: the
    // run time's text mode turns each line feed into CR LF.
    _setmode(_fileno(stdout), _O_TEXT);
    _setmode(_fileno(stderr), _O_TEXT);
    // No "There is no disk in the drive" box: a console run asks no one.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ShowAnsiNamesOnConsole();
}

bool IsFileSystemRoot(const char* path)
{
    // The folder the walk will list: like the engine's search pattern, the
    // path with one '\' added unless it ends in one. So "C:" counts as the
    // drive's root, which is what "C:\*.*" lists, not the current folder on C:.
    CString folder = path;
    if (folder.Right(1) != "\\") folder += '\\';
    CString full = FullPathName(folder);
    if (!full.IsEmpty() && IsRootSpelling(full.str())) return true;
    // A link or junction to a root is listed as the root it leads to.
    CString final = FinalFolderOf(folder);
    return !final.IsEmpty() && IsRootSpelling(final.str());
}

bool IsInVersionControlRecords(const char* path)
{
    if (IsInVersionControlFolder(path, "\\/", true)) return true;
    CString full = FullPathName(path);
    if (IsInVersionControlFolder(full, "\\/", true)) return true;
    // A link or junction to such a folder is listed as the folder it leads to.
    CString folder = path;
    if (folder.Right(1) != "\\") folder += '\\';
    return IsInVersionControlFolder(FinalFolderOf(folder), "\\/", true);
}

int ProcessorCount()
{
    // Those it may run on, as its affinity narrows them (up to 32 in a 32-bit program).
    DWORD_PTR process = 0, system = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1) ++count;
    return count > 0 ? count : 1;
}

bool IsTerminal(std::FILE* stream)
{
    // _isatty is also true for the NUL device; only a console is a terminal.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    // The progress line redraws itself with escape sequences, which a
    // console takes only with virtual terminal processing; where that
    // cannot be had, no line is drawn rather than one full of escapes.
    const DWORD kVirtualTerminal = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
    return (mode & kVirtualTerminal) != 0 || SetConsoleMode(handle, mode | kVirtualTerminal) != FALSE;
}

int LastWriteError()
{
    // A pipe whose reader has gone: "broken", "being closed", "not connected".
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) return EPIPE;
    return errno != 0 ? errno : EIO;
}

std::string SystemTextAsUtf8(const std::string& text)
{
    if (text.empty()) return text;
    // A byte the code page does not define stays as it is, and is escaped
    // as a byte in the JSON.
    int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                   0);
    if (wide <= 0) return text;
    std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &utf16[0], wide);
    int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return text;
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

namespace {

// The shell's file operations, which move entries to the Recycle Bin,
// expect a single-threaded apartment on the thread that calls them.
class RecyclingFileSystem : public Win32FileSystem {
public:
    RecyclingFileSystem() : m_com(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~RecyclingFileSystem() override
    {
        if (m_com) CoUninitialize();
    }

private:
    bool m_com;
};

}  // namespace

std::unique_ptr<FileSystem> OpenCommandLineFileSystem(bool trash)
{
    if (trash) return std::make_unique<RecyclingFileSystem>();
    return std::make_unique<Win32FileSystem>();
}
