/*
 * Works a dialog that belongs to another process by sending, posting or injecting input to its
 * controls, then reads the controls back to see the effect. Both StartCleaning and MouseClicks
 * pass through MayStart before they press the cleaning button, and MayStart judges the text the
 * directory box holds at that moment. Click makes no such check.
 */
#include "main_dialog.h"

#include "resource.h"
#include "wait_until.h"
#include "window_query.h"

#include <gtest/gtest.h>

namespace gui {

bool IsInsideTempFolder(const std::string& path)
{
    char temp[MAX_PATH] = "";
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    // A three-character path such as "C:\" would let a whole drive pass; zero means the call
    // failed, and MAX_PATH or more that the buffer was too small.
    if (length < 4 || length >= MAX_PATH) return false;
    if (path.size() <= length) return false;
    if (path.find("..") != std::string::npos) return false;
    // The temporary path ends in a backslash, so this prefix match cannot accept a sibling folder
    // whose name merely starts the same.
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), static_cast<int>(length), temp,
                          static_cast<int>(length)) == CSTR_EQUAL;
}

std::string MainDialog::Directory() const { return Text(item(IDC_DIRECTORY)); }

bool MainDialog::TypeDirectory(const std::string& text)
{
    HWND box = item(IDC_DIRECTORY);
    SendMessageA(box, EM_SETSEL, 0, -1);
    SendMessageA(box, WM_CLEAR, 0, 0);
    // One wide character per byte is room enough; the resize then cuts to the count converted.
    // Empty text converts to zero characters, so nothing is typed.
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                             &wide[0], static_cast<int>(wide.size()))));
    for (wchar_t c : wide) SendMessageW(box, WM_CHAR, c, 1);
    return Directory() == text;
}

bool MainDialog::IsChecked(int id) const { return CheckState(item(id)) == BST_CHECKED; }

void MainDialog::Click(int id)
{
    // A click may open a modal window (a notice, the picker): SendMessage
    // would wait until it closes.
    SendNotifyMessageA(item(id), BM_CLICK, 0, 0);
    Settle(m_window);
}

bool MainDialog::MouseClicks(int id, int count)
{
    if (id == IDC_START_CLEANING && !MayStart()) return false;
    RECT rect;
    if (!GetWindowRect(item(id), &rect)) return false;
    // Absolute positions go from 0 to 65535 across the primary screen.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1280 wide, centre 640 gives 640 * 65535 / 1279 = 32793. Dividing by width - 1
    // puts the last pixel at 65535.
    const long x = ((rect.left + rect.right) / 2) * 65535L / (width - 1);
    const long y = ((rect.top + rect.bottom) / 2) * 65535L / (height - 1);
    std::vector<INPUT> events;
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = x;
    move.mi.dy = y;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    events.push_back(move);
    for (int i = 0; i < count; ++i)
        for (DWORD flags : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
            INPUT press = move;
            press.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
            events.push_back(press);
        }
    // One call keeps other input from slipping between the clicks; a count of 2 makes five events.
    const UINT taken = SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
    return taken == events.size();
}

bool MainDialog::MayStart() const
{
    const std::string directory = Directory();
    // Blanks alone name no folder; as a relative path they could only lead
    // into the program's current directory, which every case makes a
    // temporary folder.
    const bool blank = directory.find_first_not_of(' ') == std::string::npos;
    if (!blank && !IsInsideTempFolder(directory)) {
        ADD_FAILURE() << "refusing to clean \"" << directory << "\": not inside the temporary folder";
        return false;
    }
    return true;
}

bool MainDialog::StartCleaning()
{
    if (!MayStart()) return false;
    Click(IDC_START_CLEANING);
    return true;
}

std::vector<std::string> MainDialog::Log() const { return ListBoxLines(item(IDC_LOG_LIST)); }

bool MainDialog::FocusOn(int id)
{
    HWND control = item(id);
    // TRUE says that the first parameter is a window handle, not a direction.
    SendMessageA(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    return WaitUntil([&] { return Focus() == control; }, 5000);
}

HWND MainDialog::Focus() const { return FocusOf(m_window); }

void MainDialog::PressKey(WPARAM virtualKey, bool alt)
{
    HWND target = Focus();
    if (!target) target = m_window;
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    // The low word is the repeat count, bits 16 up the scan code, bit 29 the Alt state. Space,
    // scan code 0x39, gives 0x00390001 down and 0xC0390001 up.
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1 << 29) : 0);
    const LPARAM up = down | (1 << 30) | (static_cast<LPARAM>(1) << 31);
    PostMessageA(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    PostMessageA(target, alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
}

}  // namespace gui
