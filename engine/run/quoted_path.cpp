#include "quoted_path.h"

#include <cstdint>
#include <cstring>

#include "../../framework/byte_search.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether any byte of `word` is zero: exact, as an answer for the word.
constexpr bool HasZeroByte(std::uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; }

// Whether any of its bytes is a control character or a double quote. Eight
// bytes at a time: every line's path passes here.
bool WordNeedsQuoting(std::uint64_t word)
{
    const bool below = ((word - kOnes * 0x20) & ~word & kHighs) != 0;  // a byte below 0x20
    return below || HasZeroByte(word ^ (kOnes * 0x7F)) || HasZeroByte(word ^ (kOnes * '"'));
}

bool NeedsQuotingIn(const char* text, std::size_t length)
{
    std::uint64_t word = kOnes * 'a';  // plain bytes where a short text has none
    if (length < 8) {
        std::memcpy(&word, text, length);
        return WordNeedsQuoting(word);
    }
    for (std::size_t at = 0; at + 8 <= length; at += 8) {
        std::memcpy(&word, text + at, sizeof word);
        if (WordNeedsQuoting(word)) return true;
    }
    // The last eight bytes, which overlap the words before.
    std::memcpy(&word, text + length - 8, sizeof word);
    return WordNeedsQuoting(word);
}

}  // namespace

bool NeedsQuoting(const char* path) { return NeedsQuotingIn(path, std::strlen(path)); }

bool QuotingCheck::Needs(const CString& path)
{
    const std::string& text = path.str();
    const std::size_t known = m_plainFolder.size();
    if (known != 0 && text.size() > known && std::memcmp(text.data(), m_plainFolder.data(), known) == 0)
        return NeedsQuotingIn(text.data() + known, text.size() - known);
    if (NeedsQuotingIn(text.data(), text.size())) return true;
    const std::size_t cut = LastIndexOf(text, m_separator);
    if (cut != std::string::npos) m_plainFolder.assign(text, 0, cut + 1);
    return false;
}

CString QuotedPath(const CString& path)
{
    if (!NeedsQuoting(path)) return path;
    std::string quoted = "\"";
    for (unsigned char c : path.str()) {
        switch (c) {
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        default:
            if (IsControl(c)) {
                const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                      static_cast<char>('0' + (c & 7)), '\0'};
                quoted += octal;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return CString(quoted + "\"");
}
