// The six kinds of build by-product a file can be, told apart by the end
// of its name.
#pragma once

#include "cleaning_options.h"

enum class FileCategory { Compiling, Debugging, Linking, Output, Intermediate, Other };

struct FileCategoryInfo {
    FileCategory category;
    const char* name;               // lower case, as the command line spells it
    BOOL CleaningOptions::*option;  // the switch that selects it
    const char* const* extensions;  // four-character literals, null-terminated
};

// In the order the classifier tests them.
extern const FileCategoryInfo kFileCategories[6];

// The category whose extension the path ends in, or null. Only the last
// four bytes count, folded to lower case.
const FileCategoryInfo* ClassifyPath(const CString& path);
