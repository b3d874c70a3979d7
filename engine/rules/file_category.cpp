#include "file_category.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../../framework/cstring.h"

namespace {
const char* const kCompiling[] = {".bsc", ".idb", ".sbr", nullptr};
const char* const kDebugging[] = {".pch", ".pdb", nullptr};
const char* const kLinking[] = {".ilk", ".map", nullptr};
const char* const kOutput[] = {".exe", ".dll", ".ocx", ".lib", nullptr};
const char* const kIntermediate[] = {".aps", ".ncb", ".obj", ".opt", ".plg", nullptr};
const char* const kOther[] = {".scc", nullptr};

std::uint32_t KeyOf(const char* four)
{
    std::uint32_t key = 0;
    std::memcpy(&key, four, sizeof key);
    return key;
}

// One of 64 buckets, the key's top bits once multiplied by a large odd number.
unsigned BucketOf(std::uint32_t key) { return static_cast<unsigned>((key * 0x9E3779B1u) >> 26); }

struct Literal {
    std::uint32_t key;
    const FileCategoryInfo* info;
};

// The literals as numbers of four bytes, in the order of the categories,
// and the buckets they fall in: most names' tails fall in none of them.
struct LiteralTable {
    std::vector<Literal> literals;
    std::uint64_t buckets = 0;
};

const LiteralTable& Literals()
{
    static const LiteralTable table = [] {
        LiteralTable all;
        for (const FileCategoryInfo& info : kFileCategories)
            for (const char* const* literal = info.extensions; *literal; ++literal) {
                all.literals.push_back({KeyOf(*literal), &info});
                all.buckets |= std::uint64_t{1} << BucketOf(KeyOf(*literal));
            }
        return all;
    }();
    return table;
}

// `tail`, the last `length` (at most four) bytes of a name folded to
// lower case. Every file of the walk is asked.
const FileCategoryInfo* ClassifyTail(const char* tail, std::size_t length)
{
    if (length == 4) {
        const LiteralTable& table = Literals();
        const std::uint32_t key = KeyOf(tail);
        if ((table.buckets >> BucketOf(key)) & 1u)
            for (const Literal& literal : table.literals)
                if (literal.key == key) return literal.info;
    }
    // Unix compilers' object files: any name ending in a dot and an o.
    // Tried after the four-character literals, so ".obj" still matches
    // first; no category after Intermediate has a literal that ends so.
    if (length >= 2 && tail[length - 2] == '.' && tail[length - 1] == 'o')
        return &kFileCategories[static_cast<std::size_t>(FileCategory::Intermediate)];
    return nullptr;
}

// Four ASCII bytes with their letters A to Z folded to lower case, all at
// once: no byte carries into the next.
std::uint32_t FoldedAscii(std::uint32_t bytes)
{
    const std::uint32_t fromA = bytes + 0x3F3F3F3Fu;  // high bit: 'A' or above
    const std::uint32_t pastZ = bytes + 0x25252525u;  // high bit: above 'Z'
    const std::uint32_t upper = fromA & ~pastZ & 0x80808080u;
    return bytes | (upper >> 2);
}
}  // namespace

const FileCategoryInfo kFileCategories[kFileCategoryCount] = {
    {FileCategory::Compiling, "compiling", "Compiling files", &CleaningOptions::m_bCompilingFiles, kCompiling},
    {FileCategory::Debugging, "debugging", "Debugging files", &CleaningOptions::m_bDebuggingFiles, kDebugging},
    {FileCategory::Linking, "linking", "Linking files", &CleaningOptions::m_bLinkingFiles, kLinking},
    {FileCategory::Output, "output", "Output files", &CleaningOptions::m_bOutputFiles, kOutput},
    {FileCategory::Intermediate, "intermediate", "Intermediate files", &CleaningOptions::m_bIntermediateFiles,
     kIntermediate},
    {FileCategory::Other, "other", "Other files", &CleaningOptions::m_bOtherFiles, kOther},
};

namespace {
const FileCategoryInfo* ClassifyFoldedByTheRunTime(const std::string& text)
{
    CString tail = CString(text.c_str(), text.size()).Right(4);
    tail.MakeLower();
    return ClassifyTail(tail, static_cast<std::size_t>(tail.GetLength()));
}
}  // namespace

const FileCategoryInfo* ClassifyPath(const CString& path) { return ClassifyName(path.str()); }

const FileCategoryInfo* ClassifyName(const std::string& text)
{
    // Every file of the walk passes here: an ASCII tail, as nearly every
    // name ends, is folded in place. Any other goes through the run time's
    // folding, which knows the code page's characters of several bytes.
    if (text.size() >= 4) {
        const std::uint32_t bytes = KeyOf(text.data() + text.size() - 4);
        if ((bytes & 0x80808080u) != 0) return ClassifyFoldedByTheRunTime(text);
        const std::uint32_t folded = FoldedAscii(bytes);
        char tail[4];
        std::memcpy(tail, &folded, sizeof tail);
        return ClassifyTail(tail, 4);
    }
    char tail[4] = {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) return ClassifyFoldedByTheRunTime(text);
        tail[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return ClassifyTail(tail, text.size());
}
