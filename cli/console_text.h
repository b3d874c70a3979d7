// Messages, questions and summaries as the user reads them. A Windows
// console shows bytes in its own code page, never UTF-8 as a whole, so a
// name such as "Проект" would show as one character per byte: there the
// text goes through the console's wide calls, as the log lines do. To a
// file or a pipe, and on POSIX, the very bytes std::fprintf would write.
#pragma once

#include <cstdio>

#ifdef __MINGW32__
#define TARNWICK_PRINTF_FORMAT(formatAt, firstAt) __attribute__((format(gnu_printf, formatAt, firstAt)))
#else
#define TARNWICK_PRINTF_FORMAT(formatAt, firstAt) __attribute__((format(printf, formatAt, firstAt)))
#endif

// std::fprintf to `stream`, shown as its text wherever that is.
void PrintText(std::FILE* stream, const char* format, ...) TARNWICK_PRINTF_FORMAT(2, 3);
