// What the walks of one run note as they go, across every folder they
// clean: each thing told only once, and which exclusions matched.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class WalkNotes {
public:
    explicit WalkNotes(std::size_t excludes = 0) : m_excludesMatched(excludes, false) {}

    // True the first time the solution `name` is found open (compared ignoring case).
    bool FirstInUse(const std::string& name);
    // True the first time the folder `path`, on another file system, is met.
    bool FirstOtherFileSystem(const std::string& path);

    void NoteExcludeMatched(std::size_t pattern) { m_excludesMatched[pattern] = true; }
    const std::vector<bool>& ExcludesMatched() const { return m_excludesMatched; }

    // Where the path below the folder cleaned starts; 0 until the first
    // entry of that folder was seen.
    std::size_t TopPrefix() const { return m_topPrefix; }
    void SetTopPrefix(std::size_t prefix) { m_topPrefix = prefix; }

private:
    std::vector<bool> m_excludesMatched;
    std::vector<std::string> m_inUse;
    std::vector<std::string> m_otherFileSystems;
    std::size_t m_topPrefix = 0;
};
