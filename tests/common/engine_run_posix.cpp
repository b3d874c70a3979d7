// The run helpers' POSIX side: the program's file system and the current
// directory.
#include "engine_run.h"

#include "posix/file_system_posix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

std::unique_ptr<FileSystem> PlatformFileSystem() { return std::make_unique<PosixFileSystem>(); }

InDirectory::InDirectory(const std::string& path)
{
    char* saved = ::getcwd(nullptr, 0);
    m_saved = saved ? saved : "/";
    std::free(saved);
    if (::chdir(path.c_str()) != 0) ADD_FAILURE() << "chdir " << path;
}

InDirectory::~InDirectory()
{
    if (::chdir(m_saved.c_str()) != 0) ADD_FAILURE() << "chdir back to " << m_saved;
}
