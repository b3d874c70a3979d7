#include "full_path.h"

#include <windows.h>

#include <string>
#include <vector>

#include "code_page.h"

namespace {

// `wide` in the program's path code page; empty when it cannot be spelled there.
CString PathFromWide(const wchar_t* wide, std::size_t length)
{
    std::string narrow;
    if (!BytesFromWide(wide, length, PathCodePage(), narrow)) return CString();
    return CString(std::move(narrow));
}

}  // namespace

CString FullPathName(const char* path)
{
    const std::wstring wide = WidePath(path);
    const std::wstring full = wide.empty() ? std::wstring() : FullPathWide(wide);
    return full.empty() ? CString() : PathFromWide(full.data(), full.size());
}

std::wstring FullPathWide(const std::wstring& path)
{
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::vector<wchar_t> buffer(needed + 1);
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return std::wstring();
    return std::wstring(buffer.data(), length);
}

// The path the system resolves an open handle to, however long, in the
// program's path code page; empty on failure. Under Wine it is the name
// the server's open_fd() got from realpath() when the handle was opened,
// so it shows a link that the open followed, and it fails beyond
// MAX_PATH characters.
CString FinalPathOf(HANDLE handle)
{
    const std::wstring wide = FinalPathWide(handle);
    return wide.empty() ? CString() : PathFromWide(wide.data(), wide.size());
}

std::wstring FinalPathWide(HANDLE handle)
{
    const DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), MAX_PATH, kFlags);
    while (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), kFlags);
    }
    return std::wstring(buffer.data(), length);
}

std::wstring LongPathForm(const std::wstring& path)
{
    // A folder's path must leave room for an 8.3 name: 248 is the limit
    // the system sets for folders.
    const std::size_t kLongest = 247;
    if (path.size() <= kLongest || path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0)
        return path;
    if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}
