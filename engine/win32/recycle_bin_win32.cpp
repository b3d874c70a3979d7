#include "recycle_bin_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

namespace {

// What the Recycle Bin cannot take, the shell deletes for good: with
// FOF_NOCONFIRMATION it does so without a word (seen under Wine for a
// trash that cannot be written; on Windows for a drive without a bin, a
// file too large for it, or a bin set to delete at once). FOF_WANTNUKEWARNING
// makes it ask first; under Wine it asks in a window on the calling thread.
// This hook lets no dialog, message box or other visible window be made on
// this thread while the operation runs, so the question is never shown,
// counts as "no", and the entry stays; hidden helper windows the shell may
// need are let be. A shell that asked from a thread of its own would show
// the question, and still delete nothing for good without a yes.
bool IsShownWindow(HWND window, const CREATESTRUCTA& create)
{
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0 || (create.style & WS_VISIBLE) != 0;
}

LRESULT CALLBACK RefuseShownWindows(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND &&
        IsShownWindow(reinterpret_cast<HWND>(wParam), *reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs))
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class NoShownWindowsOnThisThread {
public:
    NoShownWindowsOnThisThread() : m_hook(SetWindowsHookExA(WH_CBT, RefuseShownWindows, nullptr, GetCurrentThreadId()))
    {
    }
    ~NoShownWindowsOnThisThread()
    {
        if (m_hook != nullptr) UnhookWindowsHookEx(m_hook);
    }
    NoShownWindowsOnThisThread(const NoShownWindowsOnThisThread&) = delete;
    NoShownWindowsOnThisThread& operator=(const NoShownWindowsOnThisThread&) = delete;

    bool Active() const { return m_hook != nullptr; }

private:
    HHOOK m_hook;
};

// Whether nothing is left at `path`; false also when that cannot be told.
bool IsGone(const std::wstring& path)
{
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The shell's own error codes (0x71 and up) are no system errors and have
// no text of their own.
const DWORD kFirstShellError = 0x71;

}  // namespace

RecycleResult MoveToRecycleBin(const std::wstring& path)
{
    RecycleResult result;
    // The shell's file operations take neither the form of a path that
    // any length takes (whose "?" is no wildcard) nor a path of MAX_PATH
    // characters or more: what they cannot reach stays, named.
    if (path.compare(0, 4, L"\\\\?\\") == 0) {
        result.reason = "the Recycle Bin takes no path written with \\\\?\\";
        return result;
    }
    if (path.empty() || path.size() >= MAX_PATH) {
        result.reason = "its path is too long for the Recycle Bin";
        return result;
    }
    // The shell reads * and ? in a path as wildcards, which could take
    // other entries with it.
    if (path.find_first_of(L"*?") != std::wstring::npos) {
        result.reason = "its path holds a wildcard character";
        return result;
    }
    NoShownWindowsOnThisThread noWindows;
    if (!noWindows.Active()) {
        result.systemError = GetLastError();
        return result;
    }
    // A list of paths, each ended by a NUL, the list by a second one.
    std::vector<wchar_t> from(path.begin(), path.end());
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.data();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR |
                       FOF_WANTNUKEWARNING;
    int error = SHFileOperationW(&operation);
    if (error != 0) {
        if (static_cast<DWORD>(error) < kFirstShellError)
            result.systemError = static_cast<DWORD>(error);
        else
            result.reason.Format("the shell could not move it (error 0x%X)", static_cast<unsigned>(error));
    } else if (operation.fAnyOperationsAborted) {
        result.reason = "the Recycle Bin cannot take it, so it stays where it is";
    } else if (!IsGone(path)) {
        // Under Wine an immutable Linux file is reported moved and stays.
        result.reportedMoved = true;
        result.reason = "it is still where it was";
    } else {
        result.reportedMoved = result.moved = true;
    }
    return result;
}
