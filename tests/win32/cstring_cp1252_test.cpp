#include <gtest/gtest.h>

#include "code_page.h"
#include "cstring.h"

// The program selects the ANSI code page for the run time's multibyte
// functions before any string is folded; the tests do the same.
class CStringCodePageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SelectAnsiMultibyteCodePage(); }
};

TEST_F(CStringCodePageTest, AsciiFoldsBothWays)
{
    CString path("Z:\\Proj\\Debug\\MAIN.Obj");
    path.MakeUpper();
    EXPECT_STREQ(path, "Z:\\PROJ\\DEBUG\\MAIN.OBJ");
    path.MakeLower();
    EXPECT_STREQ(path, "z:\\proj\\debug\\main.obj");
}

TEST_F(CStringCodePageTest, EqualityIsExact)
{
    EXPECT_TRUE(CString(".obj") == ".obj");
    EXPECT_FALSE(CString(".obj") == ".OBJ");
    EXPECT_FALSE(CString(" ") == "");
}
