// The run helpers' Win32 side under Wine: the program's file system, with
// the removal the test asks for, and the current directory.
#include "engine_run.h"

#include <windows.h>

#include "code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

Win32FileSystem::Removal TestedRemoval()
{
    const char* removal = std::getenv("TARNWICK_TEST_REMOVAL");
    return removal != nullptr && std::strcmp(removal, "by-handle-close") == 0
               ? Win32FileSystem::Removal::ByHandleClose
               : Win32FileSystem::Removal::AsThePlatformAllows;
}

std::unique_ptr<FileSystem> PlatformFileSystem()
{
    // The program selects the ANSI code page for the run time's multibyte
    // functions at start-up, before the engine folds any name.
    SelectAnsiMultibyteCodePage();
    return std::make_unique<Win32FileSystem>(TestedRemoval());
}

InDirectory::InDirectory(const std::string& path)
{
    char saved[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, saved);
    m_saved.assign(saved, length < MAX_PATH ? length : 0);
    if (!SetCurrentDirectoryA(path.c_str())) ADD_FAILURE() << "cannot change to " << path;
}

InDirectory::~InDirectory()
{
    if (!SetCurrentDirectoryA(m_saved.c_str())) ADD_FAILURE() << "cannot change back to " << m_saved;
}
