// Runs the real engine over a file system and records what a user would
// have seen: the log lines, the message boxes and the wait cursor. The file
// system is the platform's own (POSIX on Linux, Win32 under Wine), or the
// one a test hands in, such as the file system in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fs/platform_services.h"
#include "recording_host.h"
#include "run/cleaning_engine.h"

#ifdef _WIN32
#include "win32/file_system_win32.h"

// How the tests' runs remove entries: as the platform allows, or with
// TARNWICK_TEST_REMOVAL=by-handle-close in the environment by the close of
// their handles, as on Windows itself.
Win32FileSystem::Removal TestedRemoval();
#else
#include "posix/file_system_posix.h"
#endif

// The platform's file system as the program makes it at start-up
// (engine_run_posix.cpp, engine_run_win32.cpp).
std::unique_ptr<FileSystem> PlatformFileSystem();

// One press of "Start Cleaning" on `directory`, with the dialog's defaults
// until a test changes the options.
class TestRun {
public:
    // On the platform's own file system.
    explicit TestRun(const std::string& directory);
    // On `files`, which outlives the run.
    TestRun(const std::string& directory, FileSystem& files);
    // OnStartCleaning, with the wait cursor checked to be back where it was;
    // a log file error leaves as CFileException. `modes` and `listener` are
    // what the command line adds; left out, the run is the dialog's own.
    bool Start(const RunModes& modes = {}, RunListener* listener = nullptr);
    std::vector<std::string> Lines() const;
    // The texts of the messages shown, each checked to be an error.
    std::vector<std::string> Messages() const;

    CleaningOptions options;
    RecordingHost host;
    RecordingLog log{host.events};

private:
    std::unique_ptr<FileSystem> m_own;
    FileSystem& m_files;
};

// The lines of a default run on `directory`; fails the test on any message.
std::vector<std::string> CleanLines(const std::string& directory);

std::string Deleting(const std::string& path);
std::string Removing(const std::string& path);
std::vector<std::string> Sorted(std::vector<std::string> lines);

// Checks that every folder's lines form one contiguous block of the log and
// that its "Removing directory" line, if any, closes that block.
void ExpectSubtreeBlocks(const std::vector<std::string>& lines);

// Changes the process's current directory for the lifetime of the object.
class InDirectory {
public:
    explicit InDirectory(const std::string& path);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string m_saved;
};

// The whole content of a file, or "<missing>".
std::string FileBytes(const std::string& path);
