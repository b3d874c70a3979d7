// The log file's output path on the Win32 file class: an archive in store
// mode with a 4096-byte buffer on a real file under Wine. The file receives
// whole buffers until the close; the bytes arrive unchanged (no text-mode
// translation), each line as the engine ends it with CR LF.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "archive.h"
#include "file.h"
#include "temp_tree.h"

namespace {

// The size the file system reports, read without opening the file (the
// archive's file is open without sharing).
long long SizeOnDisk(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

TEST(ArchiveFileTest, FileGrowsByWholeBuffersAndGetsTheRestAtTheClose)
{
    TempTree tree;
    std::string path = tree.path("Cleaning Log.txt");
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive archive(&file, CArchive::store, 4096);
    std::string expected;
    for (int i = 0; i < 700; ++i) {
        std::string line = "Deleting file C:\\work\\project\\Debug\\unit" + std::to_string(i) + ".obj";
        archive.WriteString((line + "\r\n").c_str());
        expected += line + "\r\n";
        ASSERT_EQ(SizeOnDisk(path), static_cast<long long>(expected.size() / 4096 * 4096)) << "after line " << i;
    }
    ASSERT_GT(expected.size() % 4096, 0u) << "the test needs a remainder for the close";
    archive.Close();
    EXPECT_EQ(SizeOnDisk(path), static_cast<long long>(expected.size())) << "the archive's close flushes";
    file.Close();
    EXPECT_EQ(tree.read("Cleaning Log.txt"), expected);
}

TEST(ArchiveFileTest, BytesArriveUnchanged)
{
    TempTree tree;
    std::string path = tree.path("bytes.txt");
    // A bare LF, a bare CR, Ctrl-Z, bytes above 0x7F: nothing is translated,
    // and no terminator follows a string.
    // clang-format off
    const std::string lines[] = {"a\nb", "c\rd", "e\x1A" "f", "caf\xE9 \xFF", ""};
    // clang-format on
    std::string expected;
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&file, CArchive::store, 4096);
        for (const std::string& line : lines) {
            archive.WriteString((line + "\r\n").c_str());
            expected += line + "\r\n";
        }
        archive.Close();
        file.Close();
    }
    EXPECT_EQ(tree.read("bytes.txt"), expected);
}

TEST(ArchiveFileTest, CreatingTruncatesAndHoldsTheFileForItself)
{
    TempTree tree;
    tree.file("Cleaning Log.txt", std::string(10000, 'o'));
    std::string path = tree.path("Cleaning Log.txt");
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(SizeOnDisk(path), 0);
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    CArchive archive(&file, CArchive::store, 4096);
    archive.Close();
    file.Close();
    EXPECT_EQ(tree.read("Cleaning Log.txt"), "") << "an empty log gives an empty file";
}
