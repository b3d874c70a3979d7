#include "code_page.h"

#include <mbctype.h>

#include <cstring>

namespace {
struct AnsiMultibyteCodePage {
    AnsiMultibyteCodePage() { SelectAnsiMultibyteCodePage(); }
};
AnsiMultibyteCodePage s_codePage __attribute__((init_priority(101)));

bool s_utf8Paths = false;
}  // namespace

UINT FileApiCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

void SelectAnsiMultibyteCodePage() { _setmbcp(_MB_CP_ANSI); }

void UseUtf8Paths() { s_utf8Paths = true; }

UINT PathCodePage() { return s_utf8Paths ? CP_UTF8 : FileApiCodePage(); }

bool WideFromBytes(const char* text, std::size_t length, UINT codePage, std::wstring& wide)
{
    wide.clear();
    if (length == 0) return true;
    const int size = static_cast<int>(length);
    const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, size, nullptr, 0);
    if (count <= 0) return false;
    wide.resize(static_cast<std::size_t>(count));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, size, &wide[0], count) == count;
}

bool BytesFromWide(const wchar_t* wide, std::size_t length, UINT codePage, std::string& text)
{
    text.clear();
    if (length == 0) return true;
    const int size = static_cast<int>(length);
    // UTF-8 refuses only a lone surrogate; every other code page is told
    // to use no best fit and says when it had to put its default character.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* lossy = utf8 ? nullptr : &defaulted;
    const int count = WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, nullptr, lossy);
    if (count <= 0 || defaulted) return false;
    text.resize(static_cast<std::size_t>(count));
    if (WideCharToMultiByte(codePage, flags, wide, size, &text[0], count, nullptr, lossy) != count || defaulted)
        return false;
    if (utf8) return true;
    // A code page of several bytes a character may still map two
    // characters to one spelling: only an exact way back counts.
    std::wstring back;
    return WideFromBytes(text.data(), text.size(), codePage, back) && back.size() == length &&
           std::wmemcmp(back.data(), wide, length) == 0;
}

std::wstring WidePath(const char* path)
{
    std::wstring wide;
    if (!WideFromBytes(path, std::strlen(path), PathCodePage(), wide)) wide.clear();
    return wide;
}
