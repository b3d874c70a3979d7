/*
 * Reads pixels from the display, compares them with icons drawn off screen, and has a Linux
 * command write a PNG of the area a window covers. Captured and drawn pictures both pass through
 * ReadBitmap, so they share one row order and pixel format and can be compared index by index. The
 * two icon searches take a new capture on each try until one matches or the time runs out, because
 * a window's painting reaches the display later than the window itself.
 */
#include "screen.h"

#include "dialog_windows.h"
#include "wait_until.h"
#include "window_query.h"

#include <cstdlib>
#include <utility>

namespace gui {
namespace {

Pixels ReadBitmap(HDC source, int x, int y, int width, int height)
{
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The cast comes before the multiplication, so the product is formed as a size_t and not as an
    // int.
    pixels.colors.resize(static_cast<std::size_t>(width) * height);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.colors.data(), &info, DIB_RGB_COLORS);
    // The top byte of a 32-bit BI_RGB pixel carries no colour and may hold anything. Clearing it
    // lets whole values be compared with ==.
    for (COLORREF& color : pixels.colors) color &= 0x00FFFFFF;
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// `icon` drawn at the given size on `background`.
Pixels DrawIcon(HICON icon, int width, int height, COLORREF background)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    // A bitmap can be selected into only one device context at a time, so it leaves this one
    // before the reader takes it.
    SelectObject(memory, old);
    DeleteDC(memory);
    HDC reader = CreateCompatibleDC(screen);
    old = SelectObject(reader, bitmap);
    Pixels pixels = ReadBitmap(reader, 0, 0, width, height);
    SelectObject(reader, old);
    DeleteDC(reader);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Share of the pixels whose colours differ noticeably.
double Difference(const Pixels& a, const Pixels& b)
{
    // Pictures of unequal size, or without pixels, count as wholly different. This also keeps the
    // division below from dividing by zero.
    if (a.colors.size() != b.colors.size() || a.colors.empty()) return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.colors.size(); ++i) {
        const int dr = GetRValue(a.colors[i]) - GetRValue(b.colors[i]);
        const int dg = GetGValue(a.colors[i]) - GetGValue(b.colors[i]);
        const int db = GetBValue(a.colors[i]) - GetBValue(b.colors[i]);
        // The limit is on the sum of the three channels: differences of 8, 8 and 8 make 24 and
        // still pass as equal, 25 does not.
        if (std::abs(dr) + std::abs(dg) + std::abs(db) > 24) ++differing;
    }
    return static_cast<double>(differing) / a.colors.size();
}
}  // namespace

Pixels CaptureScreen(const RECT& area)
{
    HDC screen = GetDC(nullptr);
    Pixels pixels = ReadBitmap(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

const char* Name(StandardIcon icon)
{
    switch (icon) {
    case StandardIcon::Stop: return "stop";
    case StandardIcon::Exclamation: return "exclamation";
    case StandardIcon::Information: return "information";
    case StandardIcon::Question: return "question";
    case StandardIcon::None: break;
    }
    return "none";
}

StandardIcon MessageBoxIcon(HWND box)
{
    HWND icon = GetDlgItem(box, kMessageBoxIconId);
    // A box without a visible icon is answered at once. A visible icon that matches no candidate
    // also ends as None, but only after the full wait.
    if (!icon || !IsWindowVisible(icon)) return StandardIcon::None;
    const std::pair<StandardIcon, LPCSTR> candidates[] = {
        {StandardIcon::Stop, IDI_HAND},
        {StandardIcon::Exclamation, IDI_EXCLAMATION},
        {StandardIcon::Information, IDI_ASTERISK},
        {StandardIcon::Question, IDI_QUESTION},
    };
    StandardIcon seen = StandardIcon::None;
    WaitUntil(
        [&] {
            Settle(box);
            RECT area;
            GetWindowRect(icon, &area);
            const Pixels shown = CaptureScreen(area);
            if (shown.colors.empty()) return false;
            // The corner pixel is taken as the box's own colour behind the icon, so that
            // transparent parts are drawn over the same ground.
            const COLORREF background = shown.colors[0];
            for (const auto& candidate : candidates) {
                const Pixels drawn = DrawIcon(LoadIconA(nullptr, candidate.second), shown.width, shown.height,
                                              background);
                // Below 2 percent means that at 32 x 32, or 1024 pixels, up to 20 may differ; 21
                // are already too many.
                if (Difference(shown, drawn) < 0.02) {
                    seen = candidate.first;
                    return true;
                }
            }
            return false;
        },
        5000);
    return seen;
}

bool IconIsShown(const RECT& area, HICON icon, int width, int height, DWORD timeoutMs)
{
    // Drawn on black and on white: where both agree, the icon is opaque.
    const Pixels onBlack = DrawIcon(icon, width, height, RGB(0, 0, 0));
    const Pixels onWhite = DrawIcon(icon, width, height, RGB(255, 255, 255));
    std::vector<std::pair<std::size_t, COLORREF>> opaque;
    for (std::size_t i = 0; i < onBlack.colors.size(); ++i)
        if (onBlack.colors[i] == onWhite.colors[i]) opaque.emplace_back(i, onBlack.colors[i]);
    // For a 32 x 32 icon at least 256 opaque pixels are needed. With only a few, chance matches
    // would be likely.
    if (opaque.size() < onBlack.colors.size() / 4) return false;  // nothing much to look for

    // The icon may be cut off at the area's edges (a control smaller than
    // its picture); what falls inside must match, and that must be at least half.
    const int marginX = width / 4;
    // A margin of a quarter lets the icon hang over each edge. With a height of 32 and an area 20
    // high, top runs from -8 to -4; an area less than 16 high leaves no position to try.
    const int marginY = height / 4;
    return WaitUntil(
        [&] {
            const Pixels shown = CaptureScreen(area);
            for (int top = -marginY; top + height <= shown.height + marginY; ++top) {
                for (int left = -marginX; left + width <= shown.width + marginX; ++left) {
                    std::size_t compared = 0;
                    std::size_t differing = 0;
                    for (const auto& pixel : opaque) {
                        // The index is turned back into column and row: at width 32, index 70 is
                        // column 6 of row 2.
                        const int x = left + static_cast<int>(pixel.first % width);
                        const int y = top + static_cast<int>(pixel.first / width);
                        if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) continue;
                        ++compared;
                        if (shown.colors[static_cast<std::size_t>(y) * shown.width + x] != pixel.second) ++differing;
                    }
                    // One compared pixel in fifty may differ. Of 1000 opaque pixels at least 500
                    // must fall inside the area, and of 500 compared at most 10 may be wrong.
                    if (compared * 2 >= opaque.size() && differing * 50 <= compared) return true;
                }
            }
            return false;
        },
        timeoutMs);
}

bool SaveScreenshot(HWND window, const std::string& unixPath)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    // The program hands its painting to the display when it next goes idle:
    // after the first answer it has painted, after the second it has gone
    // idle once since.
    Settle(window);
    Settle(window);
    RECT area;
    GetWindowRect(window, &area);
    // The partial file lies in the same folder, so mv only renames it. Its ending no longer tells
    // the format, which is why the command names it with "png:".
    const std::string partial = unixPath + ".partial";
    // A window from (100, 50) to (500, 350) gives "400x300+100+50".
    const std::string geometry = std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top) +
                                 "+" + std::to_string(area.left) + "+" + std::to_string(area.top);
    // A Linux program, started through Wine; the file appears under its final
    // name only once it is complete.
    std::string command = "Z:\\bin\\sh -c \"import -window root -crop " + geometry + " +repage 'png:" + partial +
                          "' && mv '" + partial + "' '" + unixPath + "'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string windowsPath = "Z:" + unixPath;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    // A picture left by an earlier run would end the wait below at once.
    DeleteFileA(windowsPath.c_str());
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The shell's exit code is not looked at. If import fails, mv does not run, the final name
    // never appears and the wait ends with false.
    return WaitUntil([&] { return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

}  // namespace gui
