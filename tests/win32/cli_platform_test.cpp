// What tarnwick-cli.exe takes for a terminal: a console only. The run
// time's _isatty is also true for the NUL device, where a progress line's
// escape sequences would be written for no one.
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "../../cli/platform.h"

namespace {

// A stdio stream on `handle`, which it then owns.
std::FILE* StreamOn(HANDLE handle)
{
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
    return fd < 0 ? nullptr : _fdopen(fd, "w");
}

}  // namespace

TEST(TerminalTest, NeitherTheNulDeviceNorAPipeNorAFileIsATerminal)
{
    std::FILE* nul = std::fopen("NUL", "w");
    ASSERT_NE(nul, nullptr);
    EXPECT_NE(_isatty(_fileno(nul)), 0) << "the run time's own answer, which is why it is not asked";
    EXPECT_FALSE(IsTerminal(nul));
    std::fclose(nul);

    HANDLE read, write;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    std::FILE* pipe = StreamOn(write);
    ASSERT_NE(pipe, nullptr);
    EXPECT_FALSE(IsTerminal(pipe));
    std::fclose(pipe);
    CloseHandle(read);

    char folder[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "tw", 0, name);
    std::FILE* file = std::fopen(name, "w");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(IsTerminal(file));
    std::fclose(file);
    DeleteFileA(name);
}
