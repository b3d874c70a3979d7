// Realistic Visual Studio and CMake trees, and what a run with each set of
// flags takes from them: one table, run natively by tarnwick and under
// Wine by tarnwick-cli.exe.
#pragma once

#include <string>
#include <vector>

// One entry of a tree: a file, or a folder when `path` ends in '/'. Paths
// use '/'. In `text`, @ROOT@ stands for the tree's root as CMake writes a
// path ('/' between names).
struct TreeEntry {
    std::string path;
    std::string text = "x";
};

struct ModernCase {
    const char* name;
    const char* layout;
    std::vector<std::string> flags;
    // Exactly what goes: listed as the tests' listings list (folders with
    // a trailing '/', sorted); everything else stays.
    std::vector<std::string> gone;
    // Standard error holds this (with --summary among the flags), or is
    // empty when null.
    const char* errHolds = nullptr;
};

// The tree called `layout`.
std::vector<TreeEntry> TreeLayout(const std::string& layout);

// Every case, in a stable order.
const std::vector<ModernCase>& ModernCases();

// `root` as CMake writes it: '/' between names.
std::string CMakePath(std::string root);
