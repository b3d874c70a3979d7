#include "quoted_path.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool NeedsQuoting(const char* path)
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(path); *c != '\0'; ++c)
        if (IsControl(*c) || *c == '"') return true;
    return false;
}

bool QuotingCheck::Needs(const CString& path)
{
    const std::string& text = path.str();
    const std::size_t known = m_plainFolder.size();
    if (known != 0 && text.size() > known && text.compare(0, known, m_plainFolder) == 0)
        return NeedsQuoting(text.c_str() + known);
    if (NeedsQuoting(text.c_str())) return true;
    const std::size_t cut = text.rfind(m_separator);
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
