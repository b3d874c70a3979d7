// Which paths the lines quote: every byte of a path is looked at, eight
// at a time where it can be, so a control character or a double quote is
// found wherever it lies in a word or in the bytes after the last word.
#include <gtest/gtest.h>

#include <string>

#include "run/quoted_path.h"

namespace {
// Longer than two words and a tail, so that each byte lands at every place
// of a word once and in the tail.
const std::size_t kLength = 27;

std::string PlainWith(std::size_t at, char byte)
{
    std::string path(kLength, 'a');
    path[0] = '/';
    path[at] = byte;
    return path;
}
}  // namespace

TEST(NeedsQuotingTest, AControlByteOrAQuoteIsFoundAtEveryPlace)
{
    std::string special;
    for (int c = 1; c < 0x20; ++c) special += static_cast<char>(c);
    special += '\x7f';
    special += '"';
    for (char byte : special)
        for (std::size_t at = 0; at < kLength; ++at)
            EXPECT_TRUE(NeedsQuoting(PlainWith(at, byte).c_str())) << "byte " << int(byte & 0xff) << " at " << at;
}

// Bytes next to the special ones, and those that differ from them only in
// the high bit, are plain: names are bytes, and UTF-8 ones stay as they are.
TEST(NeedsQuotingTest, OtherBytesArePlainAtEveryPlace)
{
    const char plain[] = {' ', '!', '#', '\\', '~', '\x80', '\x81', '\x9f', '\xa0', '\xa2', '\xff', '\xfe'};
    for (char byte : plain)
        for (std::size_t at = 0; at < kLength; ++at)
            EXPECT_FALSE(NeedsQuoting(PlainWith(at, byte).c_str())) << "byte " << int(byte & 0xff) << " at " << at;
    EXPECT_FALSE(NeedsQuoting(""));
    EXPECT_FALSE(NeedsQuoting("/caf\xc3\xa9/\xe2\x80\x94.obj"));
}

// The check of one walk's paths: a folder found plain is not looked at
// again, but what follows it is, and a path elsewhere is looked at whole.
TEST(NeedsQuotingTest, TheWalksCheckLooksAtWhatFollowsAPlainFolder)
{
    QuotingCheck check('/');
    EXPECT_FALSE(check.Needs("/top/folder/a.obj"));
    EXPECT_TRUE(check.Needs("/top/folder/b\x1b.obj"));
    EXPECT_TRUE(check.Needs("/top/folder/sub\"/c.obj"));
    EXPECT_FALSE(check.Needs("/top/folder/d.obj"));
    EXPECT_TRUE(check.Needs("/top/fold\ter/e.obj"));
    EXPECT_TRUE(check.Needs("/top/folder\x7f/f.obj"));
    EXPECT_FALSE(check.Needs("/top/folder/sub/g.obj"));
    EXPECT_TRUE(check.Needs("/top/folder/sub/h\n.obj"));
}
