// The platform's file system on Windows, with the Recycle Bin, and the
// checks of a DIRECTORY by its path, in the program's path code page
// (code_page.h) through the wide calls.
#include "fs/platform_file_system.h"

#include <windows.h>

#include <objbase.h>

#include <cstring>
#include <string>

#include "../../framework/code_page.h"
#include "../../framework/full_path.h"
#include "handle_facts_win32.h"
#include "root_check_win32.h"
#include "rules/cleaning_rules.h"
#include "file_system_win32.h"

const char kFileSystemRootName[] = "the root of a drive or share";

namespace {

// The shell's file operations, which move entries to the Recycle Bin,
// expect a single-threaded apartment on the thread that calls them.
class RecyclingFileSystem : public Win32FileSystem {
public:
    explicit RecyclingFileSystem(PathBytes bytes)
        : Win32FileSystem(Removal::AsThePlatformAllows, bytes),
          m_com(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~RecyclingFileSystem() override
    {
        if (m_com) CoUninitialize();
    }

private:
    bool m_com;
};

// Where the folder `path` really is, links and junctions followed; empty
// when it cannot be opened.
CString FinalFolderOf(const CString& path)
{
    HANDLE handle = CreateFileW(AnyLengthPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return CString();
    CString final = FinalPathOf(handle);
    CloseHandle(handle);
    return final;
}

}  // namespace

std::unique_ptr<FileSystem> MakePlatformFileSystem(bool trash, PathBytes bytes)
{
    if (trash) return std::make_unique<RecyclingFileSystem>(bytes);
    return std::make_unique<Win32FileSystem>(Win32FileSystem::Removal::AsThePlatformAllows, bytes);
}

bool SameNameInAnyCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    std::wstring x, y;
    const UINT codePage = PathCodePage();
    if (!WideFromBytes(a, aLength, codePage, x) || !WideFromBytes(b, bLength, codePage, y))
        return aLength == bLength && std::memcmp(a, b, aLength) == 0;
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

std::string InOneCase(const std::string& text)
{
    std::wstring wide;
    std::string folded;
    const UINT codePage = PathCodePage();
    if (text.empty() || !WideFromBytes(text.data(), text.size(), codePage, wide)) return text;
    const int length = static_cast<int>(wide.size());
    std::wstring upper(wide.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, &upper[0], length, nullptr, nullptr,
                      0) != length ||
        !BytesFromWide(upper.data(), upper.size(), codePage, folded))
        return text;
    return folded;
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

bool HoldsNoFolder(const std::string& folder, const char* name)
{
    const DWORD attributes = GetFileAttributesW(AnyLengthPath((folder + "\\" + name).c_str()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

// Whether `full` or a folder above it holds the records of a git
// repository not named .git (a bare one, a mirror): HEAD and config, as
// the walk tells them.
bool IsInGitRecords(std::string full)
{
    while (!full.empty() && full.back() == '\\') full.pop_back();
    for (std::size_t cut = full.size(); cut != std::string::npos && cut > 0; cut = full.rfind('\\')) {
        full.erase(cut);
        if (HoldsNoFolder(full, "HEAD") && HoldsNoFolder(full, "config")) return true;
    }
    return false;
}

}  // namespace

bool IsInVersionControlRecords(const char* path)
{
    if (IsInVersionControlFolder(path, "\\/", true)) return true;
    CString full = FullPathName(path);
    if (IsInVersionControlFolder(full, "\\/", true)) return true;
    // A link or junction to such a folder is listed as the folder it leads to.
    CString folder = path;
    if (folder.Right(1) != "\\") folder += '\\';
    const CString final = FinalFolderOf(folder);
    if (IsInVersionControlFolder(final, "\\/", true)) return true;
    return (!full.IsEmpty() && IsInGitRecords(full.str())) || (!final.IsEmpty() && IsInGitRecords(final.str()));
}
