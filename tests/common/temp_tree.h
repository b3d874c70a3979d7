// A real directory tree in a fresh temporary folder, removed afterwards. On
// Linux it is made and removed with POSIX calls (temp_tree_posix.cpp);
// under Wine with the Win32 calls of the process under test
// (temp_tree_win32.cpp), so its paths are Windows paths.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class TempTree {
public:
#ifdef _WIN32
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif

    // A fresh folder in the system's temporary folder ($TMPDIR or /tmp on
    // Linux, GetTempPath under Wine).
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root, without a trailing separator.
    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + kSeparator + relative; }

    // Creates the file (and its parent folders) with the given content.
    void file(const std::string& relative, const std::string& content = "x") const;
    void folder(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

#ifndef _WIN32
    // A fresh folder under `base`.
    explicit TempTree(const std::string& base);

    void link(const std::string& relative, const std::string& target) const;
    void chmod(const std::string& relative, unsigned mode) const;
    // Every entry below the root, relative, folders with a trailing '/', sorted.
    // Links are listed by their own name and never followed.
    std::vector<std::string> listing() const;
#endif

private:
    std::string m_root;
};

#ifndef _WIN32
// Removes `name` inside the folder `dirfd` and everything below it, through
// descriptors only, so trees deeper than any path limit go too. Gives back
// permissions and clears the immutable flag where a test took them away.
void RemoveTreeAt(int dirfd, const char* name);

// Sets or clears the file system's immutable flag (what `chattr +i` sets);
// false where the file system has no such flag (tmpfs, overlay...).
bool SetImmutable(const std::string& path, bool on);

// A folder on a file system that supports the immutable flag, or "" if
// none of the usual places does. Candidates: $TMPDIR, /var/tmp, the build
// tree, /tmp.
std::string ImmutableCapableBase();
#endif
