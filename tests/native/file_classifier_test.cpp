// The file classifier: which names are by-products, and what CleanFile does
// with them in a real folder.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine_run.h"
#include "rules/file_category.h"
#include "temp_tree.h"

namespace {

using Category = std::optional<FileCategory>;
constexpr FileCategory kCompiling = FileCategory::Compiling;
constexpr FileCategory kDebugging = FileCategory::Debugging;
constexpr FileCategory kLinking = FileCategory::Linking;
constexpr FileCategory kOutput = FileCategory::Output;
constexpr FileCategory kIntermediate = FileCategory::Intermediate;
constexpr FileCategory kOther = FileCategory::Other;

struct NameCase {
    const char* name;
    Category category;
};

// File names as they lie in a folder; every one is also a valid file name.
// clang-format off
const NameCase kNames[] = {
    // every literal, in its category
    {"a.bsc", kCompiling}, {"a.idb", kCompiling}, {"a.sbr", kCompiling},
    {"a.pch", kDebugging}, {"a.pdb", kDebugging},
    {"a.ilk", kLinking}, {"a.map", kLinking},
    {"a.exe", kOutput}, {"a.dll", kOutput}, {"a.ocx", kOutput}, {"a.lib", kOutput},
    {"a.aps", kIntermediate}, {"a.ncb", kIntermediate}, {"a.obj", kIntermediate},
    {"a.opt", kIntermediate}, {"a.plg", kIntermediate},
    {"a.scc", kOther},
    // letter case never matters, and the name keeps its case in the log
    {"PROJECT.NCB", kIntermediate}, {"Project.Ncb", kIntermediate}, {"project.ncb", kIntermediate},
    {"Setup.EXE", kOutput}, {"vc60.PdB", kDebugging}, {"B.SCC", kOther},
    // the ".o" rule: any name ending in a dot and an o
    {"main.o", kIntermediate}, {"MAIN.O", kIntermediate}, {"main.c.o", kIntermediate},
    {"a.o", kIntermediate}, {"x.O", kIntermediate},
    // ...and its near misses
    {"main.oo", std::nullopt}, {"main.ob", std::nullopt}, {"main.o1", std::nullopt},
    {"main.co", std::nullopt}, {"main_o", std::nullopt}, {"main.0", std::nullopt},
    {"o", std::nullopt}, {"obj", std::nullopt},
    // only the last characters count
    {".ncb", kIntermediate}, {".OBJ", kIntermediate}, {"archive.tar.lib", kOutput},
    {"notes.txt", std::nullopt}, {"file.obj.bak", std::nullopt}, {"foo_ncb", std::nullopt},
    {"x.sccx", std::nullopt}, {"app.exe.manifest", std::nullopt}, {"xobj", std::nullopt},
    {"a.lib ", std::nullopt}, {"main.cpp", std::nullopt}, {"res.rc", std::nullopt},
    // bytes above 0x7F in the last four: folded by the run time, not in place
    {"caf\xc3\xa9.o", kIntermediate}, {"caf\xc3\xa9.O", kIntermediate}, {"\xc3\xa9.obj", kIntermediate},
    {"a.ob\xc3", std::nullopt}, {"a.\xc3\xa9o", std::nullopt}, {"\xc3\xa9", std::nullopt},
};
// clang-format on

Category Classify(const char* path)
{
    const FileCategoryInfo* info = ClassifyPath(path);
    return info ? Category(info->category) : std::nullopt;
}

std::string Describe(Category category) { return category ? std::to_string(static_cast<int>(*category)) : "none"; }

}  // namespace

TEST(ClassifyPathTest, FullPathsAreClassifiedByTheirLastCharacters)
{
    for (const NameCase& c : kNames) {
        std::string path = std::string("/home/user/Project/") + c.name;
        EXPECT_EQ(Describe(Classify(path.c_str())), Describe(c.category)) << path;
    }
}

TEST(ClassifyPathTest, ShortPathsAreTheirOwnTail)
{
    const NameCase shortPaths[] = {
        {"", std::nullopt},    {"o", std::nullopt},    {".", std::nullopt},     {"ab", std::nullopt},
        {".o", kIntermediate}, {".O", kIntermediate},  {"x.o", kIntermediate},  {"X.O", kIntermediate},
        {"o.", std::nullopt},  {"x.ob", std::nullopt}, {".obj", kIntermediate}, {".LIB", kOutput},
    };
    for (const NameCase& c : shortPaths)
        EXPECT_EQ(Describe(Classify(c.name)), Describe(c.category)) << '"' << c.name << '"';
}

TEST(ClassifyPathTest, CategoriesAreTestedInTheOrderOfTheDialog)
{
    const char* names[] = {"compiling", "debugging", "linking", "output", "intermediate", "other"};
    const FileCategory order[] = {kCompiling, kDebugging, kLinking, kOutput, kIntermediate, kOther};
    std::set<std::string> literals;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kFileCategories[i].category, order[i]);
        EXPECT_STREQ(kFileCategories[i].name, names[i]);
        for (const char* const* literal = kFileCategories[i].extensions; *literal; ++literal)
            EXPECT_TRUE(literals.insert(*literal).second) << *literal << " belongs to two categories";
    }
    EXPECT_EQ(literals.size(), 17u);  // ".o" is a rule of its own
}

// Every name of the table in one real folder, cleaned with some categories off.
class CleanFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const NameCase& c : kNames) tree.file(c.name, "content");
    }

    // Runs with the categories in `off` switched off and checks that exactly
    // the files of the other categories were logged, in their case, and deleted.
    void ExpectCleanedWithout(std::set<FileCategory> off)
    {
        TestRun run(tree.root());
        for (const FileCategoryInfo& info : kFileCategories)
            if (off.count(info.category)) run.options.*(info.option) = 0;
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(run.host.messages.empty());

        std::vector<std::string> expectedLines, expectedLeft;
        for (const NameCase& c : kNames) {
            if (c.category && !off.count(*c.category))
                expectedLines.push_back(Deleting(tree.path(c.name)));
            else
                expectedLeft.push_back(c.name);
        }
        EXPECT_EQ(Sorted(run.Lines()), Sorted(expectedLines));
        EXPECT_EQ(tree.listing(), Sorted(expectedLeft));
    }

    TempTree tree;
};

TEST_F(CleanFileTest, WithAllCategoriesOnEveryByProductGoes) { ExpectCleanedWithout({}); }

TEST_F(CleanFileTest, ACategorySwitchedOffLeavesNoTrace) { ExpectCleanedWithout({kIntermediate}); }

TEST_F(CleanFileTest, SeveralCategoriesOff) { ExpectCleanedWithout({kCompiling, kOutput, kOther}); }

TEST_F(CleanFileTest, WithAllCategoriesOffNothingIsLoggedOrDeleted)
{
    ExpectCleanedWithout({kCompiling, kDebugging, kLinking, kOutput, kIntermediate, kOther});
}

TEST(CleanFileSwitchTest, AnyNonZeroValueIsOn)
{
    TempTree tree;
    tree.file("a.obj");
    tree.file("a.pdb");
    TestRun run(tree.root());
    run.options.m_bIntermediateFiles = -1;
    run.options.m_bDebuggingFiles = 7;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(Sorted(run.Lines()), Sorted({Deleting(tree.path("a.obj")), Deleting(tree.path("a.pdb"))}));
    EXPECT_TRUE(tree.listing().empty());
}
