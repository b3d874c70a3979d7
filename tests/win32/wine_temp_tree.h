// A real directory tree in a fresh temporary folder, made and removed with
// the Win32 calls of the process under test.
#pragma once

#include <string>

class WineTempTree {
public:
    WineTempTree();
    ~WineTempTree();
    WineTempTree(const WineTempTree&) = delete;
    WineTempTree& operator=(const WineTempTree&) = delete;

    // The root, as a Windows path without a trailing '\'.
    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "\\" + relative; }

    // Creates the file (and its parent folders) with the given content.
    void file(const std::string& relative, const std::string& content = "x") const;
    void folder(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    std::string read(const std::string& relative) const;

private:
    std::string m_root;
};
