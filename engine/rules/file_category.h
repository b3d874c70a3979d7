// The six kinds of build by-product a file can be, told apart by the end
// of its name.
#pragma once

#include <cstddef>

#include "request/cleaning_options.h"

enum class FileCategory { Compiling, Debugging, Linking, Output, Intermediate, Other };

struct FileCategoryInfo {
    FileCategory category;
    const char* name;               // lower case, as the command line spells it
    const char* title;              // as the dialog's check box and the summary say it
    BOOL CleaningOptions::*option;  // the switch that selects it
    const char* const* extensions;  // four-character literals, null-terminated
};

constexpr std::size_t kFileCategoryCount = 6;

// In the order the classifier tests them.
extern const FileCategoryInfo kFileCategories[kFileCategoryCount];

// The category whose extension the path ends in, or null. Only the last
// four bytes count, folded to lower case.
const FileCategoryInfo* ClassifyPath(const CString& path);
// The same of an entry's name, which ends as its path does: the walk
// classifies a file before it makes the file's path.
const FileCategoryInfo* ClassifyName(const std::string& name);

// The category's place in kFileCategories.
inline std::size_t CategoryIndex(const FileCategoryInfo& info)
{
    return static_cast<std::size_t>(&info - kFileCategories);
}
