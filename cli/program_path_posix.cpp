/*
 * Splits the search path at its colons and tries the name in its absolute folders from left to
 * right, until one gives a regular file that may be executed.
 */
#include "program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool IsProgram(const std::string& path)
{
    struct stat entry;
    // stat follows links, so a link to a program counts. X_OK alone would also accept a folder
    // that may be searched.
    return ::stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindInPath(const std::string& name)
{
    const char* variable = std::getenv("PATH");
    std::string path;
    if (variable != nullptr) {
        path = variable;
    } else {
        path.resize(::confstr(_CS_PATH, nullptr, 0));
        // confstr counts the closing NUL, which is taken off here.
        if (!path.empty()) path.resize(::confstr(_CS_PATH, path.data(), path.size()) - 1);
    }
    // With "/bin:/usr/bin" start goes 0, 5, 14, and 14 is past the size of 13.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        // An empty entry, ".", or any relative one names the current
        // folder or one below it: the tree being cleaned, perhaps.
        if (folder.empty() || folder[0] != '/') continue;
        std::string program = folder;
        if (program.back() != '/') program += '/';
        program += name;
        if (IsProgram(program)) return program;
    }
    return std::string();
}
