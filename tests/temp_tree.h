// A real directory tree in a fresh temporary folder, removed afterwards.
#pragma once

#include <string>
#include <vector>

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    // Creates the file (and its parent folders) with the given content.
    void file(const std::string& relative, const std::string& content = "x") const;
    void folder(const std::string& relative) const;
    void link(const std::string& relative, const std::string& target) const;
    bool exists(const std::string& relative) const;
    std::string read(const std::string& relative) const;
    // Every entry below the root, relative, folders with a trailing '/', sorted.
    std::vector<std::string> listing() const;

private:
    std::string m_root;
};
