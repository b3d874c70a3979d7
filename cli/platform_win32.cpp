// The command line on Windows: tarnwick-cli.exe, a console program that
// holds its paths in UTF-8 and gives them to the system in UTF-16 (the
// wide and native calls), so that every name and any length can be had.
#include "platform.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "../engine/win32/handle_facts_win32.h"
#include "code_page.h"

// The run time leaves the arguments as typed: a DIRECTORY holding * or ?
// names that folder, never whatever the pattern happens to match.
extern "C" int _dowildcard;
int _dowildcard = 0;

namespace {

// A console shows the bytes it is given in its own (OEM) code page, so a
// name such as "café.obj" would show as "cafΘ.obj". The lines and every
// message that can hold a name go to it in UTF-16 (WriteConsoleW); for
// what is still written as bytes (the help, the progress line), the
// console takes UTF-8 while the program runs, and its own code page is
// given back at the end, also after Ctrl+C.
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

void ShowUtf8OnConsole()
{
    if (!IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) && !IsConsole(GetStdHandle(STD_ERROR_HANDLE))) return;
    UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    s_consoleCodePage = current;
    std::atexit(RestoreConsoleCodePage);
    SetConsoleCtrlHandler(RestoreOnInterrupt, TRUE);
}

}  // namespace

void PrepareProcess()
{
    // Done before any static object was built; named here so that the
    // program has it.
    SelectAnsiMultibyteCodePage();
    // Every path of the run is UTF-8, the framework's too (the log file).
    UseUtf8Paths();
    // Log lines end the way a console program's lines do on Windows: the
    // run time's text mode turns each line feed into CR LF.
    _setmode(_fileno(stdout), _O_TEXT);
    _setmode(_fileno(stderr), _O_TEXT);
    // No "There is no disk in the drive" box: a console run asks no one.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ShowUtf8OnConsole();
}

std::vector<std::string> ProgramArguments(int argc, char* argv[])
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &argument[0], length, nullptr, nullptr);
        argument.pop_back();  // its NUL
        arguments.push_back(argument);
    }
    LocalFree(wide);
    return arguments;
}

bool EnvironmentVariable(const char* name, std::string& value)
{
    const std::wstring wide = WidePath(name);
    const DWORD needed = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (needed == 0) return false;
    std::wstring text(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), &text[0], needed);
    return length < needed && BytesFromWide(text.data(), length, CP_UTF8, value);
}

void ChooseOutputBlocks(bool dryRun) { (void)dryRun; }

bool WriteBlock(std::FILE* stream, const char* data, std::size_t length)
{
    return std::fwrite(data, 1, length, stream) == length && std::fflush(stream) == 0;
}

std::size_t OutputBlockSize(std::FILE* stream)
{
    (void)stream;
    return 0;
}

bool IsTextConsole(std::FILE* stream) { return IsConsole(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))); }

bool WriteToConsole(std::FILE* stream, const char* text, std::size_t length)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    std::fflush(stream);
    std::wstring wide;
    if (!WideFromBytes(text, length, CP_UTF8, wide)) {
        // Not UTF-8 after all: shown as the system's code page spells it.
        const int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
        wide.assign(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
        if (count > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &wide[0], count);
    }
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

namespace {
// Only a file on a disk has an identity the run must keep: a console, a
// pipe or the NUL device is no file it could delete. Its attributes and
// identity are read without its name, which Wine cannot tell below a
// Linux path of 4,096 bytes.
bool DiskFileFacts(HANDLE handle, DWORD& attributes, FileIdentity& identity)
{
    FILE_BASIC_INFO basic;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) || !FileIdentityOf(handle, identity))
        return false;
    attributes = basic.FileAttributes;
    return true;
}
}  // namespace

bool StreamFileIdentity(std::FILE* stream, FileIdentity& identity)
{
    DWORD attributes = 0;
    return DiskFileFacts(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), attributes, identity);
}

bool LogFileIdentity(const char* path, bool make, FileIdentity& identity)
{
    // A reparse point is opened itself, and then is no file of its own.
    const std::wstring wide = AnyLengthPath(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Made only where no entry of that name is, not even a link that leads
    // nowhere (under Wine an open follows it, and would make its target).
    if (handle == INVALID_HANDLE_VALUE && make && GetLastError() == ERROR_FILE_NOT_FOUND)
        handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, CREATE_NEW,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD attributes = 0;
    FileIdentity file;
    const bool plain = DiskFileFacts(handle, attributes, file) &&
                       (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    if (plain) identity = file;
    CloseHandle(handle);
    return plain;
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
    std::wstring check;
    if (WideFromBytes(text.data(), text.size(), CP_UTF8, check)) return text;
    // A byte the code page does not define stays as it is, and is escaped
    // as a byte in the JSON.
    const UINT codePage = FileApiCodePage();
    const int size = static_cast<int>(text.size());
    int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wide <= 0) return text;
    std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, &utf16[0], wide);
    int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return text;
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::string RestoreHint() { return "open the Recycle Bin and restore them from there"; }
