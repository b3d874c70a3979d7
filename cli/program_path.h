// Where a program is found on POSIX systems: in the absolute folders of
// PATH only. An empty entry, ".", or any relative one names the current
// folder or one below it (the tree being cleaned, perhaps), where anyone
// who can write there could plant a program of that name.
#pragma once

#include <string>

// The program `name` in the first absolute folder of PATH that holds one
// this user may run (the system's default path when PATH is not set);
// empty when none does.
std::string FindInPath(const std::string& name);
