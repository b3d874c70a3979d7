#include "console_text.h"

#include <cstdarg>
#include <string>

#include "platform.h"

void PrintText(std::FILE* stream, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length <= 0) {
        va_end(again);
        return;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, again);
    va_end(again);
    text.pop_back();  // its NUL
    // Asked each time: a message is rare, and the stream may be any of the three.
    if (IsTextConsole(stream))
        WriteToConsole(stream, text.data(), text.size());
    else
        std::fwrite(text.data(), 1, text.size(), stream);
}
