// The version resource and the resource languages of the built Tarnwick.exe,
// read back from the file with the system's own calls.

#include <gtest/gtest.h>

#include "tarnwick_process.h"
#include "version_info.h"

#include <set>

namespace {

using Strings = std::vector<std::pair<std::string, std::string>>;

// Reads the resource anew for each case. If there is none, the fatal failure in SetUp keeps the
// test body from running, so the tests use info without checking it.
class VersionResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        info = gui::ReadVersionInfo(program);
        ASSERT_TRUE(info.read) << "no version resource in " << program;
    }
    const std::string program = gui::BuiltProgram();
    gui::VersionInfo info;
};

TEST_F(VersionResourceTest, FixedPartNamesVersion1301OfAWindowsApplication)
{
    const VS_FIXEDFILEINFO& fixed = info.fixed;
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // Each half packs two numbers of 16 bits: 0x00010003 is 1 and 3, and 0x00000001 below is 0 and
    // 1, together 1.3.0.1.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010003u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010003u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000001u);
    // The mask says which bits of dwFileFlags are valid. All six are, and the flags are zero, so
    // the file is not marked as a debug, prerelease or private build.
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);
}

TEST_F(VersionResourceTest, StringTableHoldsTheTwelveKeysInOrder)
{
    // The name is the language 0409, US English, followed by the code page 04B0, which is 1200,
    // Unicode. There must be exactly one table, because info.strings runs the keys of all tables
    // together.
    ASSERT_EQ(info.tables, std::vector<std::string>{"040904b0"});
    std::vector<std::string> keys;
    for (const auto& string : info.strings) keys.push_back(string.first);
    // Comparing whole vectors checks number and order as well as the names. The outer parentheses
    // keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(keys, (std::vector<std::string>{"Comments", "CompanyName", "FileDescription", "FileVersion",
                                              "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                                              "PrivateBuild", "ProductName", "ProductVersion", "SpecialBuild"}));
}

// Each value as a program gets it through VerQueryValueA.
std::string Value(const std::string& program, const std::string& key, bool* found = nullptr)
{
    // The key "FileVersion" is looked up as \StringFileInfo\040904b0\FileVersion.
    return gui::QueryVersionString(program, "\\StringFileInfo\\040904b0\\" + key, found);
}

TEST_F(VersionResourceTest, ValuesNameTheProgramAndItsVersion)
{
    const std::pair<const char*, const char*> fixedValues[] = {
        {"FileDescription", "Tarnwick MFC Application"},
        {"FileVersion", "1, 3, 0, 1"},
        {"InternalName", "Tarnwick"},
        {"OriginalFilename", "Tarnwick.EXE"},
        {"PrivateBuild", ""},
        {"ProductName", "Tarnwick Application"},
        {"ProductVersion", "1, 3, 0, 1"},
        {"SpecialBuild", ""},
    };
    for (const auto& value : fixedValues) {
        // PrivateBuild and SpecialBuild are expected to be empty, and a missing key also reads as
        // "". Only found tells the two apart.
        bool found = false;
        EXPECT_EQ(Value(program, value.first, &found), value.second) << value.first;
        EXPECT_TRUE(found) << value.first;
    }
    // The texts that are ours to write: present, one line each, and the
    // maker's name the same in both places.
    for (const char* key : {"Comments", "CompanyName", "LegalCopyright", "LegalTrademarks"}) {
        // No found flag is needed here, since a missing key gives an empty text and fails the next
        // check.
        const std::string text = Value(program, key);
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << key;
    }
    // Both were seen to be filled above, so two missing values cannot pass as equal.
    EXPECT_EQ(Value(program, "CompanyName"), Value(program, "LegalTrademarks"));
}

TEST_F(VersionResourceTest, TranslationIsUsEnglishInUnicode)
{
    // The pair must agree with the table name 040904b0, because programs build the path to the
    // strings from it.
    EXPECT_EQ(info.translations, (std::vector<std::pair<WORD, WORD>>{{0x0409, 0x04B0}}));
}

// Every resource of the program, by type: the names present and the
// languages each is stored in.
class ResourceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded as a data file, the program is only mapped for its resources; none of its code
        // runs.
        module = LoadLibraryExA(gui::BuiltProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has failed, when there is no module to free.
        if (module) FreeLibrary(module);
    }

    // The set's address travels through the system call as a LONG_PTR and comes back to
    // CollectName. A type without resources never reaches the callback and gives an empty set.
    std::set<UINT_PTR> Names(LPCSTR type) const
    {
        std::set<UINT_PTR> names;
        EnumResourceNamesA(module, type, CollectName, reinterpret_cast<LONG_PTR>(&names));
        return names;
    }
    std::set<WORD> Languages(LPCSTR type, UINT_PTR name) const
    {
        std::set<WORD> languages;
        EnumResourceLanguagesA(module, type, MAKEINTRESOURCEA(name), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        return languages;
    }

    HMODULE module = nullptr;

private:
    static BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names)
    {
        // Names given as text would show as 0 and fail the comparison.
        reinterpret_cast<std::set<UINT_PTR>*>(names)->insert(IS_INTRESOURCE(name) ? reinterpret_cast<UINT_PTR>(name)
                                                                                  : 0);
        // TRUE asks for the next name; FALSE would end the listing after the first.
        return TRUE;
    }
    static BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages)
    {
        reinterpret_cast<std::set<WORD>*>(languages)->insert(language);
        return TRUE;
    }
};

TEST_F(ResourceLanguageTest, EveryResourceIsUsEnglish)
{
    const std::pair<LPCSTR, std::set<UINT_PTR>> expected[] = {
        {RT_DIALOG, {100, 102}},
        {RT_GROUP_ICON, {128, 129}},
        {RT_STRING, {101 / 16 + 1}},  // the block that holds string 101
        {RT_VERSION, {1}},
    };
    for (const auto& type : expected) {
        // The names found are the ones walked below, not those expected, so a surplus resource has
        // its languages checked too.
        const std::set<UINT_PTR> names = Names(type.first);
        EXPECT_EQ(names, type.second) << "resource type " << reinterpret_cast<UINT_PTR>(type.first);
        for (UINT_PTR name : names)
            EXPECT_EQ(Languages(type.first, name), std::set<WORD>{0x0409})
                << "resource type " << reinterpret_cast<UINT_PTR>(type.first) << ", name " << name;
    }
    // The single pictures behind the icon groups are numbered when the resources are built, so
    // their names are not fixed here and only the language is checked.
    for (UINT_PTR icon : Names(RT_ICON)) EXPECT_EQ(Languages(RT_ICON, icon), std::set<WORD>{0x0409}) << "icon " << icon;
}

TEST_F(ResourceLanguageTest, StringTableHoldsOnlyTheAboutEntry)
{
    char text[256] = "";
    // LoadStringA returns the number of characters copied, and 0 when the string does not exist.
    EXPECT_GT(LoadStringA(module, 101, text, sizeof text), 0);
    EXPECT_STREQ(text, "&About Tarnwick...");
    // Strings are stored in blocks of 16. String 101 lies in block 101 / 16 + 1 = 7, which holds
    // 96 to 111, so this loop goes through the whole block.
    for (UINT id = 96; id < 112; ++id) {
        if (id != 101) {
            EXPECT_EQ(LoadStringA(module, id, text, sizeof text), 0) << "string " << id;
        }
    }
    // MFC looks for the application's title under this number and uses the name of the program's
    // file when there is none.
    EXPECT_EQ(LoadStringA(module, 57344, text, sizeof text), 0) << "an application title would replace the file's name";
}

}  // namespace
