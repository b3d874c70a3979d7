// Runs the built tarnwick-cli.exe as a child process, the way a console
// user or a script would, and records what it wrote, byte for byte.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct CliResult {
    unsigned long status = 0;
    std::string out;  // standard output as written, line ends included
    std::string err;
};

struct CliOptions {
    // The child's current directory; empty for the test's own.
    std::string directory;
    // Variables set for the child alone (under Wine they reach its Linux
    // side too, XDG_DATA_HOME among them).
    std::vector<std::pair<std::string, std::string>> environment;
    // Stops reading standard output after this many bytes and closes it,
    // as `| head -c N` would.
    std::size_t closeOutputAfter = static_cast<std::size_t>(-1);
    // Standard error goes to the NUL device instead of a pipe.
    bool errorToNul = false;
    // Standard output goes to this open file instead of a pipe (`out`
    // stays empty); the caller keeps the handle.
    void* outputFile = nullptr;
    // Called once, as soon as the first bytes of standard output are read;
    // standard output is not read while it runs, so the program soon
    // waits on the full pipe.
    std::function<void()> onFirstOutput;
};

// tarnwick-cli.exe with `arguments`, quoted as the run time parses them.
CliResult RunCli(const std::vector<std::string>& arguments, const CliOptions& options = {});

// The lines of `text`, each ended by CR LF; fails the test on a line end
// of any other kind, or on text after the last line end.
std::vector<std::string> CrLfLines(const std::string& text);

// The category flags that make a run delete nothing by name, and no
// Release or Debug folder: for runs that must not be able to delete
// anything even if the refusal under test failed.
std::vector<std::string> NothingToDelete();
