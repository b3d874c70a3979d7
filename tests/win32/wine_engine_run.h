// Runs the real engine on the real Win32 file system under Wine and records
// what a user would have seen: the log lines and the message boxes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "run/cleaning_engine.h"
#include "recording_host.h"
#include "win32/file_system_win32.h"

// How the tests' runs remove entries: as the platform allows, or with
// TARNWICK_TEST_REMOVAL=by-handle-close in the environment by the close of
// their handles, as on Windows itself.
Win32FileSystem::Removal TestedRemoval();

// One press of "Start Cleaning" on `directory`, with the dialog's defaults
// until a test changes the options.
class WineRun {
public:
    explicit WineRun(const std::string& directory);
    bool Start();
    std::vector<std::string> Lines() const;
    std::vector<std::string> Messages() const;

    CleaningOptions options;
    RecordingHost host;
    MemoryLog log;
    Win32FileSystem files{TestedRemoval()};
};

// The lines of a default run on `directory`; fails the test on any message.
std::vector<std::string> CleanLines(const std::string& directory);

std::string Deleting(const std::string& path);
std::string Removing(const std::string& path);
// The walker's message for a folder it cannot list.
std::string NotFound(const std::string& path);
// Steps `listing` to the entry called `name`; false when it has none.
bool FindEntry(FolderListing& listing, const std::string& name);
// The system's text for a Win32 error code without its line end: the
// reason the Win32 listing gives for a refusal.
std::string SystemMessage(DWORD error);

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
