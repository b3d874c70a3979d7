#include "full_path.h"

#include <windows.h>

#include <vector>

CString FullPathName(const char* path)
{
    DWORD needed = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (needed == 0) return CString();
    std::vector<char> buffer(needed + 1);
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return CString();
    return CString(buffer.data(), length);
}
