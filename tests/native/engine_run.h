// Runs the real engine on the real file system and records what a user
// would have seen: the log lines, the message boxes and the wait cursor.
#pragma once

#include <string>
#include <vector>

#include "run/cleaning_engine.h"
#include "posix/file_system_posix.h"
#include "recording_host.h"

// One press of "Start Cleaning" with the given options.
class TestRun {
public:
    explicit TestRun(const std::string& directory);
    // OnStartCleaning; a log file error leaves as CFileException.
    bool Start();
    std::vector<std::string> Lines() const;

    CleaningOptions options;  // the dialog's defaults until a test changes them
    RecordingHost host;
    RecordingLog log{host.events};
    PosixFileSystem files;
};

// The lines of a default run on `directory`; fails the test on any message.
std::vector<std::string> CleanLines(const std::string& directory);

std::string Deleting(const std::string& path);
std::string Removing(const std::string& path);
std::vector<std::string> Sorted(std::vector<std::string> lines);

// Checks that every folder's lines form one contiguous block of the log and
// that its "Removing directory" line, if any, closes that block.
void ExpectSubtreeBlocks(const std::vector<std::string>& lines);

// Changes the current directory for the lifetime of the object.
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
