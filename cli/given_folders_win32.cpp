#include <windows.h>

#include "../engine/win32/handle_facts_win32.h"
#include "../framework/full_path.h"
#include "given_folders.h"

namespace {
// Letter case aside, as the file system compares names.
std::string Folded(const std::string& path)
{
    CString folded(path.c_str());
    folded.MakeLower();
    return folded.str();
}
}  // namespace

bool RealFolder(const CString& path, std::string& real, std::uint64_t& device)
{
    // Opened as a folder: the system says where the handle really lies,
    // with the links and junctions on the way resolved.
    HANDLE handle = CreateFileW(AnyLengthPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool folder = GetFileInformationByHandle(handle, &info) != 0 &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CString final = folder ? FinalPathOf(handle) : CString();
    CloseHandle(handle);
    if (final.IsEmpty()) return false;
    real = final.str();
    while (real.size() > 1 && real.back() == '\\') real.pop_back();
    device = info.dwVolumeSerialNumber;
    return true;
}

bool LiesBelow(const std::string& inner, const std::string& outer)
{
    return inner.size() > outer.size() + 1 && Folded(inner.substr(0, outer.size())) == Folded(outer) &&
           inner[outer.size()] == '\\';
}

bool SameRealPath(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }
