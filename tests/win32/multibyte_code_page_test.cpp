// Case folding and equality of CString as the dialog program sees them:
// the framework's start-up selects the ANSI code page (1252 under Wine with
// LANG=C.UTF-8) for the run time's multibyte functions before main.
//
// What is right for bytes above 0x7F: Windows' run time folds them by the
// code page (0xE9 e-acute to 0xC9), Wine's leaves them alone. Either is
// fine for the engine, which only compares folded names with ASCII
// extensions and folder names; what must never happen is a byte above
// 0x7F folding into ASCII (a best-fit mapping would make "x.\xB5ap", say,
// pass for a .map file). So each such byte may fold only to its own
// partner in code page 1252, or stay.
#include <gtest/gtest.h>

#include <windows.h>

#include <mbctype.h>

#include "cstring.h"
#include "rules/file_category.h"
#include "win_app.h"

namespace {

CWinApp theTestApp;

// The other-case partner of a code page 1252 byte, or the byte itself
// when it has none that the code page can hold.
unsigned char Partner(unsigned char byte, bool upper)
{
    wchar_t wide = 0;
    if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(&byte), 1, &wide, 1) != 1)
        return byte;
    if (upper)
        CharUpperBuffW(&wide, 1);
    else
        CharLowerBuffW(&wide, 1);
    char back = 0;
    BOOL lossy = FALSE;
    if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &wide, 1, &back, 1, nullptr, &lossy) != 1 || lossy) return byte;
    return static_cast<unsigned char>(back);
}

unsigned char Folded(unsigned char byte, bool upper)
{
    const char text[2] = {static_cast<char>(byte), '\0'};
    CString folded(text);
    if (upper)
        folded.MakeUpper();
    else
        folded.MakeLower();
    EXPECT_EQ(folded.GetLength(), 1);
    return static_cast<unsigned char>(folded[0]);
}

}  // namespace

TEST(MultibyteCodePageTest, StartUpSelectedTheAnsiCodePage)
{
    EXPECT_EQ(GetACP(), 1252u) << "Wine runs with LANG=C.UTF-8";
    EXPECT_EQ(_getmbcp(), static_cast<int>(GetACP()));
}

TEST(MultibyteCodePageTest, AsciiFoldsExactlyBothWays)
{
    for (int c = 1; c < 0x80; ++c) {
        unsigned char byte = static_cast<unsigned char>(c);
        unsigned char upper = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : byte;
        unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : byte;
        EXPECT_EQ(Folded(byte, true), upper) << "byte " << c;
        EXPECT_EQ(Folded(byte, false), lower) << "byte " << c;
    }
}

TEST(MultibyteCodePageTest, HighBytesFoldOnlyToTheirOwnPartnerNeverIntoAscii)
{
    int folded = 0;
    for (int c = 0x80; c < 0x100; ++c) {
        unsigned char byte = static_cast<unsigned char>(c);
        for (bool upper : {true, false}) {
            unsigned char result = Folded(byte, upper);
            EXPECT_GE(result, 0x80) << "byte " << c << " folds into ASCII";
            EXPECT_TRUE(result == byte || result == Partner(byte, upper))
                << "byte " << c << " folds to " << static_cast<int>(result);
            if (result != byte) ++folded;
        }
    }
    // How this run time treats them (0 under Wine), for the record.
    RecordProperty("high_bytes_folded", folded);
}

TEST(MultibyteCodePageTest, EqualityIsByteForByte)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"Z:\\Proj\\Debug", "Z:\\Proj\\Debug", true},
        {"Z:\\Proj\\Debug", "Z:\\Proj\\DEBUG", false},
        {"\xE9", "\xC9", false},  // e-acute and E-acute
        {"caf\xE9", "caf\xE9", true},
        {"abc", "abc\x80", false},
        {" ", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CString(c.a) == c.b, c.equal) << c.a << " / " << c.b;
}

TEST(MultibyteCodePageTest, ExtensionsWithBytesAboveAsciiAreNoByProducts)
{
    // clang-format off
    struct Case {
        const char* path;
        const char* category;  // null: not a by-product
    } cases[] = {
        {"Z:\\p\\main.OBJ", "intermediate"},
        {"Z:\\p\\caf\xE9.pdb", "debugging"},   // only the extension counts
        {"Z:\\p\\main.\xD3" "BJ", nullptr},    // O-acute is no O
        {"Z:\\p\\main.ob\xCA", nullptr},
        {"Z:\\p\\main.\xB5" "ap", nullptr},    // micro sign is no m
        {"Z:\\p\\main.\xCC" "LK", nullptr},    // I-grave is no i
    };
    // clang-format on
    for (const Case& c : cases) {
        const FileCategoryInfo* info = ClassifyPath(CString(c.path));
        if (c.category == nullptr) {
            EXPECT_EQ(info, nullptr) << c.path;
        } else {
            ASSERT_NE(info, nullptr) << c.path;
            EXPECT_STREQ(info->name, c.category) << c.path;
        }
    }
}
