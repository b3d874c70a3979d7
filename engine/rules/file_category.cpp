#include "file_category.h"

#include "../../framework/cstring.h"

namespace {
const char* const kCompiling[] = {".bsc", ".idb", ".sbr", nullptr};
const char* const kDebugging[] = {".pch", ".pdb", nullptr};
const char* const kLinking[] = {".ilk", ".map", nullptr};
const char* const kOutput[] = {".exe", ".dll", ".ocx", ".lib", nullptr};
const char* const kIntermediate[] = {".aps", ".ncb", ".obj", ".opt", ".plg", nullptr};
const char* const kOther[] = {".scc", nullptr};

bool MatchesCategory(const FileCategoryInfo& info, const CString& tail)
{
    for (const char* const* literal = info.extensions; *literal; ++literal)
        if (tail == *literal) return true;
    // Unix compilers' object files: any name ending in a dot and an o.
    // Tried after the four-character literals, so ".obj" still matches first.
    return info.category == FileCategory::Intermediate && tail.Right(2) == ".o";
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

const FileCategoryInfo* ClassifyPath(const CString& path)
{
    CString tail = path.Right(4);
    tail.MakeLower();
    // No literal is shared between categories, so the first match is the only one.
    for (const FileCategoryInfo& info : kFileCategories)
        if (MatchesCategory(info, tail)) return &info;
    return nullptr;
}
