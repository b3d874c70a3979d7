/*
 * Asks FormatMessageA for a text in a buffer the system allocates, copies it trimmed and frees the
 * buffer with LocalFree.
 */
#include "system_message.h"

// The system's own text for an error code, without its line end.
CString SystemMessage(DWORD error)
{
    char* text = nullptr;
    // No arguments are passed, so inserts such as %1 have to stay in the text as they are.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CString message;
    if (length == 0 || text == nullptr) {
        message.Format("error %lu", static_cast<unsigned long>(error));
    } else {
        while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
            --length;
        message = CString(text, length);
    }
    if (text != nullptr) LocalFree(text);
    return message;
}
