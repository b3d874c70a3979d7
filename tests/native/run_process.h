// Runs a program to its end and keeps what it wrote.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;  // the exit code, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string cwd;               // empty: the test's own
    std::string stdoutPath;        // empty: captured in `out`; else opened for writing
    bool mergeErr = false;         // standard error into the same file as standard output
    unsigned long stackLimit = 0;  // bytes of stack for the program; 0: the test's own limit
};

// argv[0] is looked up in PATH when it holds no '/'.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
