// The version resource of an executable, read back with the system's
// version calls, and its raw block walked to see the keys in stored order.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace gui {

struct VersionInfo {
    bool read = false;
    VS_FIXEDFILEINFO fixed = {};
    // StringFileInfo: the one table's name and its keys with their values,
    // in stored order.
    std::vector<std::string> tables;
    std::vector<std::pair<std::string, std::string>> strings;
    // VarFileInfo\Translation: language and code page pairs.
    std::vector<std::pair<WORD, WORD>> translations;
};

VersionInfo ReadVersionInfo(const std::string& program);

// One value through VerQueryValueA, as a program reading it would get it;
// `found` tells an empty value from a missing one.
std::string QueryVersionString(const std::string& program, const std::string& subBlock, bool* found = nullptr);

}  // namespace gui
