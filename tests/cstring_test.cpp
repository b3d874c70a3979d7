/*
 * Pins down CString at its byte-level edges: counts beyond the length, bytes outside ASCII,
 * percent signs in an argument and comparison by exact case.
 */
#include <gtest/gtest.h>

#include "cstring.h"

TEST(CStringTest, RightCopiesTheLastBytesOrTheWholeString)
{
    CString path("C:\\src\\main.obj");
    EXPECT_STREQ(path.Right(4), ".obj");
    EXPECT_STREQ(CString("ab").Right(4), "ab");
    EXPECT_STREQ(CString("abc").Right(0), "");
}

TEST(CStringTest, CaseFoldingTouchesOnlyAsciiLetters)
{
    // E9 and C9 are a lower and upper case pair in code page 1252, so locale-aware folding would
    // change one of them.
    CString text("Debug-\xE9\xC9.OBJ_1");
    text.MakeUpper();
    EXPECT_STREQ(text, "DEBUG-\xE9\xC9.OBJ_1");
    text.MakeLower();
    EXPECT_STREQ(text, "debug-\xE9\xC9.obj_1");
}

TEST(CStringTest, FormatInsertsThePathUnchanged)
{
    CString line;
    // The %s inside the argument must come out as text, not be expanded again.
    line.Format("Deleting file %s", "/t/100%s d\\x");
    EXPECT_STREQ(line, "Deleting file /t/100%s d\\x");
}

TEST(CStringTest, EqualityNeedsSameLengthAndBytes)
{
    EXPECT_TRUE(CString("") == "");
    EXPECT_FALSE(CString(" ") == "");
    EXPECT_FALSE(CString(".obj") == ".OBJ");
    EXPECT_TRUE(CString(".o") == ".o");
}
