/*
 * Drives one engine run against the real file system and turns the log and message boxes it leaves
 * into strings that tests compare. A WineRun holds the options, host, log and files; Start hands
 * them to the engine, and Lines and Messages read the results afterwards. The remaining helpers
 * build expected texts, step a listing to an entry, or switch the current directory.
 */
#include "wine_engine_run.h"

#include <windows.h>

#include "code_page.h"
#include "engine_run_once.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

Win32FileSystem::Removal TestedRemoval()
{
    const char* removal = std::getenv("TARNWICK_TEST_REMOVAL");
    // Only the exact value selects ByHandleClose; an unset variable or other text falls back to
    // the platform's way.
    return removal != nullptr && std::strcmp(removal, "by-handle-close") == 0
               ? Win32FileSystem::Removal::ByHandleClose
               : Win32FileSystem::Removal::AsThePlatformAllows;
}

WineRun::WineRun(const std::string& directory)
{
    // The program selects the ANSI code page for the run time's multibyte
    // functions at start-up, before the engine folds any name.
    SelectAnsiMultibyteCodePage();
    options.m_strDirectory = directory.c_str();
}

bool WineRun::Start()
{
    bool started = RunEngineOnce(options, log, host, files);
    EXPECT_EQ(host.waitDepth, 0);
    return started;
}

std::vector<std::string> WineRun::Lines() const { return LogLines(log); }

std::vector<std::string> WineRun::Messages() const
{
    std::vector<std::string> texts;
    for (const ShownMessage& message : host.messages) {
        // A message of another kind fails the test, yet its text is still returned.
        EXPECT_EQ(message.kind, kMessageError) << message.text;
        texts.push_back(message.text);
    }
    return texts;
}

std::vector<std::string> CleanLines(const std::string& directory)
{
    WineRun run(directory);
    EXPECT_TRUE(run.Start());
    for (const ShownMessage& message : run.host.messages) ADD_FAILURE() << "message: " << message.text;
    return run.Lines();
}

std::string Deleting(const std::string& path) { return "Deleting file " + path; }

std::string Removing(const std::string& path) { return "Removing directory " + path; }

std::string NotFound(const std::string& path)
{
    return "Error! Probably the directory\n\n" + path + "\n\n does not exist.";
}

bool FindEntry(FolderListing& listing, const std::string& name)
{
    // The search starts after the listing's current entry and never rewinds, so names must be
    // sought in listing order; on success the listing stays on the match.
    while (listing.FindNextEntry()) {
        std::string path = listing.GetFilePath().str();
        // The length check keeps the subtraction from wrapping, and the backslash stops "a.obj"
        // from matching "ba.obj".
        if (path.size() > name.size() &&
            path.compare(path.size() - name.size() - 1, std::string::npos, "\\" + name) == 0)
            return true;
    }
    return false;
}

std::string SystemMessage(DWORD error)
{
    char text[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

InDirectory::InDirectory(const std::string& path)
{
    char saved[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, saved);
    // For a longer path the call returns the size needed, which would read past the buffer.
    m_saved.assign(saved, length < MAX_PATH ? length : 0);
    if (!SetCurrentDirectoryA(path.c_str())) ADD_FAILURE() << "cannot change to " << path;
}

InDirectory::~InDirectory()
{
    if (!SetCurrentDirectoryA(m_saved.c_str())) ADD_FAILURE() << "cannot change back to " << m_saved;
}
