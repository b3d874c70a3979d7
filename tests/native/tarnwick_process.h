// The built tarnwick program, run on real trees, and what the tests of its
// flags compare: output lines and full snapshots of a tree.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "run_process.h"

struct TarnwickRun {
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=value, added to the test's own environment
    ProcessOptions process;
    bool unprivileged = false;  // without the capabilities that let root pass over permissions
    // The config file looked up as a user's run looks it up (TARNWICK_CONFIG
    // unset, unless `env` sets it); otherwise TARNWICK_CONFIG is empty and no
    // config file of the machine's reaches a test.
    bool lookUpConfig = false;
};

ProcessResult RunTarnwick(const TarnwickRun& run);
ProcessResult RunTarnwick(std::vector<std::string> args);

std::vector<std::string> SplitLines(const std::string& text);

// Every entry below `root`, one line each: relative path, type, length,
// mode and modification time to the nanosecond; links by their target.
std::vector<std::string> Snapshot(const std::string& root);

// Sets the modification (and access) time of `path` itself, never a link's target.
void SetModified(const std::string& path, std::time_t when);

const char* TarnwickPath();
