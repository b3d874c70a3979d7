#include "system_message.h"

#include <string>

#include "code_page.h"

// The system's own text for an error code, without its line end, in the
// program's path code page (a localised text holds letters beyond ASCII).
CString SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CString message;
    std::string bytes;
    if (length > 0 && text != nullptr) {
        while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
            --length;
        if (BytesFromWide(text, length, PathCodePage(), bytes)) message = CString(std::move(bytes));
    }
    if (message.IsEmpty()) message.Format("error %lu", static_cast<unsigned long>(error));
    if (text != nullptr) LocalFree(text);
    return message;
}
