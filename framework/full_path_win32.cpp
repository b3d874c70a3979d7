#include "full_path.h"

#include <windows.h>

#include <string>
#include <vector>

#include "code_page.h"

CString FullPathName(const char* path)
{
    DWORD needed = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (needed == 0) return CString();
    std::vector<char> buffer(needed + 1);
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return CString();
    return CString(buffer.data(), length);
}

// The path the system resolves an open handle to, however long, in the
// code page of the ANSI file calls; empty on failure. Under Wine it is
// the name the server's open_fd() got from realpath() when the handle was
// opened, so it shows a link that the open followed, and it fails beyond
// MAX_PATH characters. Asked in its wide form: the ANSI form asks it
// twice under Wine (once for the length).
CString FinalPathOf(HANDLE handle)
{
    const DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    wchar_t first[MAX_PATH];
    std::vector<wchar_t> longer;
    const wchar_t* wide = first;
    DWORD length = GetFinalPathNameByHandleW(handle, first, MAX_PATH, kFlags);
    while (length >= MAX_PATH && length >= longer.size()) {
        longer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, longer.data(), static_cast<DWORD>(longer.size()), kFlags);
        wide = longer.data();
    }
    if (length == 0) return CString();
    const UINT codePage = FileApiCodePage();
    const int count = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(codePage, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return CString();
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, wide, count, &narrow[0], bytes, nullptr, nullptr);
    return CString(narrow.data(), narrow.size());
}
