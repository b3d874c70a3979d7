// A byte sought from the end of a path, as the walk does for the name of
// each entry: with the C run time's vectorised search where it has one.
// Bytes, not characters: a caller that looks for a separator in a path of
// the ANSI code page takes it as the path's own functions do.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// The index of the last `byte` in `text`, or std::string::npos.
inline std::size_t LastIndexOf(const std::string& text, char byte)
{
#if defined(__GLIBC__)
    const void* at = ::memrchr(text.data(), byte, text.size());
    return at == nullptr ? std::string::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
#else
    return text.rfind(byte);
#endif
}
