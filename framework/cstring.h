// CString: an 8-bit string in the ANSI code page, as the cleaning engine
// and the dialog use it.
// Departs from the class it imitates: only the members this program needs;
// no reference counting (std::string storage); case folding and equality
// go through the C run time's multibyte functions on Windows and fold ASCII
// only elsewhere, which decides the same for every ASCII path.
#pragma once

#include <cstddef>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(const char* text, std::size_t length) : m_text(text, length) {}
    explicit CString(std::string text) : m_text(std::move(text)) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    char operator[](int index) const { return m_text[static_cast<std::size_t>(index)]; }
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    // The last `count` bytes, or the whole string when it is shorter.
    CString Right(int count) const;
    CString Left(int count) const;
    void MakeUpper();
    void MakeLower();
    // printf-style; "%s" inserts its argument unchanged.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    CString& operator=(const char* text);
    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char c);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);

private:
    std::string m_text;
};

// Equality as the engine tests it: the run time's multibyte comparison,
// equal meaning the same length and the same bytes.
bool MbsEqual(const char* a, const char* b);
inline bool operator==(const CString& a, const CString& b) { return MbsEqual(a, b); }
inline bool operator==(const CString& a, const char* b) { return MbsEqual(a, b); }
inline bool operator!=(const CString& a, const CString& b) { return !MbsEqual(a, b); }
inline bool operator!=(const CString& a, const char* b) { return !MbsEqual(a, b); }
