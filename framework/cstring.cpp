#include "cstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#ifdef _WIN32
#include <mbstring.h>
#endif

CString CString::Right(int count) const
{
    if (count < 0) count = 0;
    std::size_t n = static_cast<std::size_t>(count);
    if (n >= m_text.size()) return *this;
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Left(int count) const
{
    if (count < 0) count = 0;
    return CString(m_text.substr(0, static_cast<std::size_t>(count)));
}

#ifdef _WIN32
// The run time folds by the multibyte code page that start-up selected, so
// a lead byte and its trail byte are folded as one character.
void CString::MakeUpper()
{
    if (m_text.empty()) return;
    _mbsupr(reinterpret_cast<unsigned char*>(&m_text[0]));
}

void CString::MakeLower()
{
    if (m_text.empty()) return;
    _mbslwr(reinterpret_cast<unsigned char*>(&m_text[0]));
}

bool MbsEqual(const char* a, const char* b)
{
    return _mbscmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b)) == 0;
}
#else
// Without a code-page-aware run time only A to Z are folded; bytes above
// 0x7F are left alone rather than guessed at through the C locale.
void CString::MakeUpper()
{
    for (char& c : m_text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void CString::MakeLower()
{
    for (char& c : m_text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// The classifier compares a short tail with each extension literal, and
// most differ in their first bytes: no call into the run time for that.
bool MbsEqual(const char* a, const char* b)
{
    while (*a == *b) {
        if (*a == '\0') return true;
        ++a;
        ++b;
    }
    return false;
}
#endif

namespace {
// A format of plain text, "%s" and "%%", like every log line, needs no
// printf: the strings are copied in as they are. False, with `out` of no
// use, for any other conversion or a null string.
bool FormatStringsOnly(std::string& out, const char* format, va_list args)
{
    const char* text = format;
    while (const char* percent = std::strchr(text, '%')) {
        out.append(text, static_cast<std::size_t>(percent - text));
        if (percent[1] == '%') {
            out += '%';
        } else if (percent[1] == 's') {
            const char* argument = va_arg(args, const char*);
            if (argument == nullptr) return false;
            out += argument;
        } else {
            return false;
        }
        text = percent + 2;
    }
    out += text;
    return true;
}
}  // namespace

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    std::string text;
    bool done = FormatStringsOnly(text, format, copy);
    va_end(copy);
    if (done) {
        va_end(args);
        m_text = std::move(text);
        return;
    }
    // Most other texts fit this buffer and are formatted once; only a
    // longer one is formatted again into a buffer of its size.
    char small[512];
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        m_text.clear();
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(args);
        m_text.assign(small, static_cast<std::size_t>(length));
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    m_text.assign(buffer.data(), static_cast<std::size_t>(length));
}

// The walk's listings assign each entry's name here: a text from outside
// the string is copied in place; one from inside it goes the careful way.
CString& CString::operator=(const char* text)
{
    if (text == nullptr) {
        m_text.clear();
    } else if (std::less_equal<const char*>()(m_text.data(), text) &&
               std::less_equal<const char*>()(text, m_text.data() + m_text.size())) {
        m_text = text;
    } else {
        m_text.clear();
        m_text.append(text);
    }
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text) m_text += text;
    return *this;
}

CString& CString::operator+=(char c)
{
    m_text += c;
    return *this;
}

namespace {
// One allocation of the final size: the walker joins a folder's path and a
// name for every entry it lists.
CString Join(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    std::string joined;
    joined.reserve(aLength + bLength);
    joined.append(a, aLength).append(b, bLength);
    return CString(std::move(joined));
}
}  // namespace

CString operator+(const CString& a, const CString& b)
{
    return Join(a.m_text.data(), a.m_text.size(), b.m_text.data(), b.m_text.size());
}

CString operator+(const CString& a, const char* b)
{
    if (!b) b = "";
    return Join(a.m_text.data(), a.m_text.size(), b, std::strlen(b));
}

CString operator+(const char* a, const CString& b)
{
    if (!a) a = "";
    return Join(a, std::strlen(a), b.m_text.data(), b.m_text.size());
}
