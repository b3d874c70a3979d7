/*
 * Reads an executable's version resource in two ways. ReadVersionInfo has Parse turn the raw block
 * into a tree of entries, which keeps the stored order and needs no key names in advance;
 * QueryVersionString asks the system for one value by its path. The entries point into the block
 * instead of copying their values, so the block must outlive the tree.
 */
#include "version_info.h"

namespace gui {
namespace {

std::vector<BYTE> LoadBlock(const std::string& program)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    std::vector<BYTE> block(size);
    // A file without a version resource and a failed read both give an empty block.
    if (size == 0 || !GetFileVersionInfoA(program.c_str(), 0, size, block.data())) block.clear();
    return block;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty()) return "";
    // The first call only measures. As the length is passed in, no ending zero is counted or
    // written.
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr, nullptr);
    return text;
}

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
std::size_t Aligned(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

// One entry of the block: length, value length, type (1: text), a
// zero-ended UTF-16 key, the value and the child entries, each part
// starting on a 4-byte boundary.
struct Entry {
    std::wstring key;
    const BYTE* value = nullptr;
    std::size_t valueBytes = 0;
    bool text = false;
    std::vector<Entry> children;
};

Entry Parse(const BYTE* data, std::size_t available)
{
    Entry entry;
    if (available < 6) return entry;
    const WORD length = *reinterpret_cast<const WORD*>(data);
    const WORD valueLength = *reinterpret_cast<const WORD*>(data + 2);
    entry.text = *reinterpret_cast<const WORD*>(data + 4) == 1;
    // The stored length may exceed what the parent has left, so the smaller of the two bounds the
    // key and the children.
    const std::size_t end = length < available ? length : available;
    std::size_t at = 6;
    for (; at + 1 < end; at += 2) {
        const wchar_t c = *reinterpret_cast<const wchar_t*>(data + at);
        if (c == 0) break;
        entry.key += c;
    }
    // The 2 steps over the key's ending zero. For "VS_VERSION_INFO", 15 characters, the key ends
    // at 6 + 30 = 36, and the value starts at Aligned(38) = 40.
    at = Aligned(at + 2);
    entry.value = data + at;
    // Text lengths count 16-bit characters, others count bytes: a text length of 9 means 18 bytes.
    entry.valueBytes = entry.text ? valueLength * 2u : valueLength;
    at = Aligned(at + entry.valueBytes);
    while (at + 6 <= end) {
        const WORD childLength = *reinterpret_cast<const WORD*>(data + at);
        // A child of length zero would leave the offset where it is and the loop would never end.
        if (childLength == 0) break;
        entry.children.push_back(Parse(data + at, end - at));
        at = Aligned(at + childLength);
    }
    return entry;
}

std::string TextValue(const Entry& entry)
{
    std::wstring value(reinterpret_cast<const wchar_t*>(entry.value), entry.valueBytes / 2);
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return Narrow(value);
}
}  // namespace

VersionInfo ReadVersionInfo(const std::string& program)
{
    VersionInfo info;
    std::vector<BYTE> block = LoadBlock(program);
    if (block.empty()) return info;
    const Entry root = Parse(block.data(), block.size());
    // The size is checked before the value is read as a VS_FIXEDFILEINFO. On a mismatch, read
    // stays false.
    if (root.key != L"VS_VERSION_INFO" || root.valueBytes != sizeof info.fixed) return info;
    info.read = true;
    info.fixed = *reinterpret_cast<const VS_FIXEDFILEINFO*>(root.value);
    for (const Entry& part : root.children) {
        if (part.key == L"StringFileInfo") {
            for (const Entry& table : part.children) {
                info.tables.push_back(Narrow(table.key));
                for (const Entry& string : table.children)
                    info.strings.emplace_back(Narrow(string.key), TextValue(string));
            }
        } else if (part.key == L"VarFileInfo") {
            for (const Entry& var : part.children)
                if (var.key == L"Translation")
                    for (std::size_t at = 0; at + 4 <= var.valueBytes; at += 4)
                        info.translations.emplace_back(*reinterpret_cast<const WORD*>(var.value + at),
                                                       *reinterpret_cast<const WORD*>(var.value + at + 2));
        }
    }
    return info;
}

std::string QueryVersionString(const std::string& program, const std::string& subBlock, bool* found)
{
    std::vector<BYTE> block = LoadBlock(program);
    char* value = nullptr;
    UINT length = 0;
    const bool ok = !block.empty() &&
                    VerQueryValueA(block.data(), subBlock.c_str(), reinterpret_cast<void**>(&value), &length);
    if (found) *found = ok;
    if (!ok || !value) return "";
    // The value points into the block, which goes when this function returns, so it is copied. The
    // length may include the ending zero, which is then taken off.
    std::string text(value, length);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace gui
