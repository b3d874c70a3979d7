// The archive hands its file whole 4096-byte buffers; the file raises the
// system's errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "archive.h"
#include "engine_run.h"
#include "file.h"
#include "temp_tree.h"

namespace {

// Counts what the archive hands the file: the one thing a real file cannot
// show from outside without tracing the process.
class CountingFile : public CFile {
public:
    // Copies the bytes at once, since the pointer is good only for the length of the call.
    void Write(const void* buffer, UINT count) override
    {
        sizes.push_back(count);
        bytes.append(static_cast<const char*>(buffer), count);
    }
    void Close() override {}

    std::vector<UINT> sizes;
    std::string bytes;
};

// The write sizes expected for `total` bytes: 10004 gives 4096, 4096 and 1812; 4096 gives one
// write, and 0 gives none.
std::vector<UINT> Chunks(std::size_t total)
{
    // The parentheses matter: braces would make a list of these two numbers.
    std::vector<UINT> sizes(total / 4096, 4096u);
    if (total % 4096) sizes.push_back(static_cast<UINT>(total % 4096));
    return sizes;
}

}  // namespace

TEST(ArchiveTest, ManyLinesMakeOneWritePerBuffer)
{
    CountingFile file;
    CArchive archive(&file, CArchive::store, 4096);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        std::string line = "Deleting file /home/user/project/Debug/file" + std::to_string(i) + ".obj\r\n";
        archive.WriteString(line.c_str());
        expected += line;
    }
    // The lines add up to 51890 bytes. Dividing and multiplying rounds down to 49152, which is 12
    // whole buffers; the other 2738 bytes wait for the close.
    EXPECT_EQ(file.sizes, Chunks(expected.size() / 4096 * 4096)) << "only whole buffers before the close";
    archive.Close();
    EXPECT_EQ(file.sizes, Chunks(expected.size()));
    EXPECT_EQ(file.bytes, expected);
}

TEST(ArchiveTest, LargeWritesAreCutIntoBuffers)
{
    CountingFile file;
    CArchive archive(&file, CArchive::store, 4096);
    std::string block(10000, 'b');
    archive.Write(block.data(), static_cast<UINT>(block.size()));
    // The block leaves 1808 bytes after two full buffers, and these four must join them in one
    // last write of 1812.
    archive.WriteString("tail");
    archive.Close();
    EXPECT_EQ(file.sizes, Chunks(10004));
    EXPECT_EQ(file.bytes, block + "tail");
}

TEST(ArchiveTest, ExactlyFullOrEmptyBuffersMakeNoExtraWrite)
{
    CountingFile full;
    CArchive archive(&full, CArchive::store, 4096);
    archive.WriteString(std::string(4096, 'x').c_str());
    archive.Close();
    EXPECT_EQ(full.sizes, (std::vector<UINT>{4096}));

    CountingFile empty;
    CArchive nothing(&empty, CArchive::store, 4096);
    nothing.WriteString("");
    nothing.Close();
    EXPECT_TRUE(empty.sizes.empty());
}

TEST(FileTest, CreatingTruncatesAndWritesTheBytesUnchanged)
{
    TempTree tree;
    // The old file is longer than the six new bytes, so any of it left behind would show in the
    // comparison.
    tree.file("out.txt", std::string(9000, 'o'));
    CFile file(tree.path("out.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive archive(&file, CArchive::store, 4096);
    // A lone \xE9 is not valid UTF-8, so this also shows that neither line ends nor characters are
    // converted.
    archive.WriteString("a\r\n\xE9\r\n");
    // The archive still holds the bytes, so it has to close before the file does.
    archive.Close();
    file.Close();
    EXPECT_EQ(tree.read("out.txt"), "a\r\n\xE9\r\n");
}

TEST(FileTest, AFileThatCannotBeCreatedRaisesWithTheSystemsReason)
{
    TempTree tree;
    // The parent folder does not exist, so creating the file fails with ENOENT.
    std::string name = tree.path("no/such/folder.txt");
    try {
        CFile file(name.c_str(), CFile::modeCreate | CFile::modeWrite);
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(error.m_lOsError, ENOENT);
        EXPECT_STREQ(error.m_strFileName, name.c_str());
        EXPECT_STREQ(error.GetErrorMessage(), (name + ": " + std::strerror(ENOENT)).c_str());
    }
}

TEST(FileTest, AFailedWriteShowsAtTheArchivesCloseAndIsNotRepeated)
{
    // On Linux this device opens normally but fails each write with ENOSPC.
    CFile file("/dev/full", CFile::modeCreate | CFile::modeWrite);
    CArchive archive(&file, CArchive::store, 4096);
    archive.WriteString("less than a buffer");  // nothing reaches the file yet
    try {
        archive.Close();
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::diskFull);
        EXPECT_EQ(error.m_lOsError, ENOSPC);
    }
    // A second close must not try the failed bytes again, or it would raise the same error.
    EXPECT_NO_THROW(archive.Close());
    EXPECT_NO_THROW(file.Close());
}
