/*
 * Reads class names, text, list rows, check states, focus and relations between windows from
 * window handles, and hands them back as plain strings, vectors and handles. The text, list box
 * and button helpers send messages, so they return only once the owning thread answers; Settle is
 * the one that bounds this wait. TopLevelWindows lets EnumWindows drive a callback that filters
 * through ProcessOf and ClassName. Nothing is kept between calls.
 */
#include "window_query.h"

namespace gui {

std::string ClassName(HWND window)
{
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string Text(HWND window)
{
    const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::vector<std::string> ListBoxLines(HWND listBox)
{
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    // A failed count is LB_ERR, which is negative, so the loop does not run and the result is
    // empty.
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(listBox, LB_GETTEXTLEN, i, 0);
        std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT copied = SendMessageW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&wide[0]));
        // LB_ERR cast to size_t would ask for a huge string; an empty row instead keeps row i at
        // index i.
        wide.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
        std::string line;
        if (!wide.empty()) {
            // The first call only measures. The length is passed explicitly, so no terminator is
            // counted, and the guard above is needed because a length of 0 makes the call fail.
            const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                                  nullptr, nullptr);
            line.resize(static_cast<std::size_t>(bytes));
            WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &line[0], bytes, nullptr,
                                nullptr);
        }
        lines.push_back(line);
    }
    return lines;
}

LRESULT CheckState(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0); }

HWND FocusOf(HWND window)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the size is filled in first.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

namespace {
struct TopLevelQuery {
    DWORD processId;
    const char* className;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context)
{
    auto* query = reinterpret_cast<TopLevelQuery*>(context);
    if (ProcessOf(window) == query->processId && (!query->visibleOnly || IsWindowVisible(window)) &&
        (!query->className || ClassName(window) == query->className))
        query->found.push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className, bool visibleOnly)
{
    TopLevelQuery query{processId, className, visibleOnly, {}};
    // EnumWindows returns only after its last callback, so passing the address of a local is
    // enough.
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

DWORD ProcessOf(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

bool Settle(HWND window, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

}  // namespace gui
