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

// `tail`, the last `length` (at most four) bytes of a name folded to
// lower case. Every file of the walk is asked: the literals are compared
// as numbers of four bytes, in the order of the categories.
const FileCategoryInfo* ClassifyTail(const char* tail, std::size_t length)
{
    struct Literal {
        std::uint32_t key;
        const FileCategoryInfo* info;
    };
    static const std::vector<Literal> literals = [] {
        std::vector<Literal> all;
        for (const FileCategoryInfo& info : kFileCategories)
            for (const char* const* literal = info.extensions; *literal; ++literal)
                all.push_back({KeyOf(*literal), &info});
        return all;
    }();
    if (length == 4 && tail[0] == '.') {
        const std::uint32_t key = KeyOf(tail);
        for (const Literal& literal : literals)
            if (literal.key == key) return literal.info;
    }
    // Unix compilers' object files: any name ending in a dot and an o.
    // Tried after the four-character literals, so ".obj" still matches
    // first; no category after Intermediate has a literal that ends so.
    if (length >= 2 && tail[length - 2] == '.' && tail[length - 1] == 'o')
        return &kFileCategories[static_cast<std::size_t>(FileCategory::Intermediate)];
    return nullptr;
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
    const std::size_t length = std::min<std::size_t>(text.size(), 4);
    char tail[4];
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if (static_cast<unsigned char>(c) >= 0x80) return ClassifyFoldedByTheRunTime(text);
        tail[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return ClassifyTail(tail, length);
}
