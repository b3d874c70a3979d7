// The config file opened by the wide calls: its path, from %APPDATA% or
// %TARNWICK_CONFIG%, is UTF-8 like every path of the run, which the ANSI
// calls and the run time's narrow ones would read in the ANSI code page.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "../engine/win32/handle_facts_win32.h"
#include "config_file.h"

std::FILE* OpenConfigFile(const std::string& path, bool& missing, std::string& reason)
{
    missing = false;
    // A folder opens too (backup semantics), so that it is named as one.
    HANDLE handle = CreateFileW(AnyLengthPath(path.c_str()).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        reason = SystemMessage(error).str();
        return nullptr;
    }
    // Never a pipe or a device (CON would wait for the keyboard).
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        reason = "it is no regular file";
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        reason = "it is a folder";
    const int descriptor = reason.empty()
                               ? _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY)
                               : -1;
    if (descriptor == -1) {
        if (reason.empty()) reason = std::strerror(errno);
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) {
        reason = std::strerror(errno);
        _close(descriptor);  // and the handle with it
    }
    return stream;
}
