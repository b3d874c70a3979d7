// A real directory tree in a fresh temporary folder, removed afterwards.
#pragma once

#include <string>
#include <vector>

class TempTree {
public:
    // A fresh folder under $TMPDIR (or /tmp).
    TempTree();
    // A fresh folder under `base`.
    explicit TempTree(const std::string& base);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    // Creates the file (and its parent folders) with the given content.
    void file(const std::string& relative, const std::string& content = "x") const;
    void folder(const std::string& relative) const;
    void link(const std::string& relative, const std::string& target) const;
    void chmod(const std::string& relative, unsigned mode) const;
    bool exists(const std::string& relative) const;
    std::string read(const std::string& relative) const;
    // Every entry below the root, relative, folders with a trailing '/', sorted.
    // Links are listed by their own name and never followed.
    std::vector<std::string> listing() const;

private:
    std::string m_root;
};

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
