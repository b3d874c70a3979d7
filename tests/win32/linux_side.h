// Reaching the Linux side from a Windows test under Wine. Wine maps drive
// Z: to / and runs a Linux program that CreateProcessA names by its Linux
// path, so a test can build what Win32 itself cannot make: links to files
// and folders, names holding '\' or ':', immutable files.
#pragma once

#include <string>
#include <vector>

#include "temp_tree.h"

// The Linux path of a Windows path (Wine's own mapping).
std::string UnixPath(const std::string& windowsPath);

// Runs `script` with /bin/sh (under `set -e`) and waits for it; returns
// what it wrote to its standard output. The process's exit code is not
// reported reliably through Wine, so the script leaves its status in a
// file. Fails the test, with the script's errors, when the status is not 0.
std::string RunShell(const std::string& script);

// `text` in single quotes for the shell; every byte but the quote is literal there.
std::string Quoted(const std::string& text);

// A temporary tree that the Linux side can shape, and that is removed
// from the Linux side, so that names Win32 reads as paths, immutable files
// and links are cleared without any Win32 call acting on them.
class ShellTree : public TempTree {
public:
    ShellTree();
    ~ShellTree();

    // The Linux path of the root, or of `relative` (Windows separators) below it.
    std::string unix(const std::string& relative = "") const;
    // Runs `script` with the root as its current directory; its output.
    std::string shell(const std::string& script) const;
    // Sets the immutable flag (chattr +i) on `relative` (Linux separators);
    // false where the file system has no such flag.
    bool immutable(const std::string& relative) const;
    // Every entry below the root as Linux sees it, relative with '/' between
    // the names, folders with a trailing '/', links as "name -> target",
    // sorted byte-wise. Links are never followed.
    std::vector<std::string> listing() const;
};
