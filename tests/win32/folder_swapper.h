// Another Linux process that keeps exchanging pairs of entries of the
// root of a test tree (exchange_loop.c), for as long as the object lives:
// with a folder and a link to somewhere outside, a path through the
// folder's name leads out of the tree and back thousands of times a second.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "linux_side.h"

class FolderSwapper {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Starts exchanging each pair of entries of the tree's root.
    FolderSwapper(const ShellTree& tree, const Pairs& pairs);
    ~FolderSwapper();
    FolderSwapper(const FolderSwapper&) = delete;
    FolderSwapper& operator=(const FolderSwapper&) = delete;

    // Stops, with both entries back as they began; the number of
    // exchanges made, 0 when the process failed (the test fails then).
    unsigned long Stop();

private:
    std::string m_stop;
    std::string m_done;
    bool m_running = false;
    unsigned long m_count = 0;
};
