/*
 * Makes a uniquely named folder on the real file system and deletes it with its contents when the
 * object is destroyed. The methods join relative paths to that root and go straight to the disk,
 * so the root path is the only state. The existence check, the listing and the clean-up look at a
 * link itself, not at its target, while reading a file follows it.
 */
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnwick-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    m_root = buffer.data();
}

TempTree::~TempTree()
{
    std::error_code ignored;
    // Tests may leave folders without permissions; give them back first.
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The rights are added before increment() opens the folder, so folders nested inside are
        // reached too. Links are passed over because permissions() would change their target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_root, ignored);
}

void TempTree::file(const std::string& relative, const std::string& content) const
{
    fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << content;
}

void TempTree::folder(const std::string& relative) const { fs::create_directories(path(relative)); }

void TempTree::link(const std::string& relative, const std::string& target) const
{
    fs::path where = path(relative);
    fs::create_directories(where.parent_path());
    if (::symlink(target.c_str(), where.c_str()) != 0) ADD_FAILURE() << "symlink " << relative;
}

bool TempTree::exists(const std::string& relative) const
{
    // lstat does not follow links, so a dangling link counts as existing.
    struct stat info;
    return ::lstat(path(relative).c_str(), &info) == 0;
}

std::string TempTree::read(const std::string& relative) const
{
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> TempTree::listing() const
{
    std::vector<std::string> entries;
    for (auto& entry : fs::recursive_directory_iterator(m_root)) {
        std::string relative = fs::relative(entry.path(), m_root).string();
        // is_directory() follows links; the second test keeps a link to a folder from getting the
        // slash.
        if (entry.is_directory() && !entry.is_symlink()) relative += "/";
        entries.push_back(relative);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}
