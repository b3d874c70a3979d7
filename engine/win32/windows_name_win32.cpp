#include "windows_name_win32.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Win32 reads these names as devices whatever follows a dot or a ':' and
// whatever blanks end them: "aux.obj" is the first serial port, and Wine
// maps COMn to a Linux file, which DeleteFileA on "...\com1.obj" unlinks.
bool IsDeviceName(const char* name)
{
    std::size_t length = std::strcspn(name, ".:");
    while (length > 0 && name[length - 1] == ' ') --length;
    std::string base(name, length);
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    if (length != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
    unsigned char digit = static_cast<unsigned char>(base[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;  // 0-9, ¹ ² ³
}

}  // namespace

bool IsValidWindowsName(const char* name)
{
    if (*name == '\0') return false;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        if (*c < 0x20 || std::strchr("\\/:*?\"<>|", *c) != nullptr) return false;
    char last = name[std::strlen(name) - 1];
    return last != '.' && last != ' ' && !IsDeviceName(name);
}

bool IsUsableWindowsName(const wchar_t* name, std::size_t length)
{
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] < 0x20 || std::wcschr(L"\\/:*?\"<>|", name[i]) != nullptr) return false;
    return true;
}
