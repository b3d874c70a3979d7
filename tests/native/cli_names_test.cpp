// Names that would forge lines or reach the terminal raw: in the text lines,
// the log file and the messages on standard error, a path holding a control
// character or a double quote is written quoted with C escapes, as git
// writes such paths; every other path, UTF-8 and other high bytes
// included, as it is. The JSON lines keep every path exact.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "engine_run.h"
#include "tarnwick_process.h"
#include "temp_tree.h"

namespace {

// A path as a line shows it, read back: a quoted one with its escapes
// undone. Fails the test on anything a C reader would not take.
std::string ReadBackPath(const std::string& shown)
{
    if (shown.empty() || shown[0] != '"') return shown;
    std::string path;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        char c = shown[i];
        if (c == '"') {
            EXPECT_EQ(i + 1, shown.size()) << "text after the closing quote: " << shown;
            return path;
        }
        if (c != '\\') {
            path += c;
            continue;
        }
        char e = shown[++i];
        // clang-format off
        if (e == 'n') path += '\n';
        else if (e == 't') path += '\t';
        else if (e == 'r') path += '\r';
        else if (e == '"' || e == '\\') path += e;
        // clang-format on
        else if (e >= '0' && e <= '3' && i + 2 < shown.size()) {
            path += static_cast<char>((e - '0') * 64 + (shown[i + 1] - '0') * 8 + (shown[i + 2] - '0'));
            i += 2;
        } else {
            ADD_FAILURE() << "unknown escape in " << shown;
        }
    }
    ADD_FAILURE() << "no closing quote: " << shown;
    return path;
}

bool HasControl(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

struct NameCase {
    const char* label;
    std::string name;
    bool quoted;
};

const NameCase kNames[] = {
    {"LineFeed", "nl\nDeleting file fake.obj", true},
    {"Escape", "esc\033[31mred\033[0m.obj", true},
    {"Tab", "tab\there.obj", true},
    {"CarriageReturn", "cr\rback.obj", true},
    {"Delete", "del\x7f.obj", true},
    {"Bell", "bell\a.obj", true},
    {"DoubleQuote", "quote\"d.obj", true},
    {"BackslashAndLineFeed", "back\\slash\n.obj", true},
    {"BackslashOnly", "back\\slash.obj", false},
    {"Utf8", "caf\xc3\xa9.obj", false},
    {"HighBytes", "\xff\xfe.obj", false},
    {"Blanks", " spaced  name .obj", false},
};

}  // namespace

TEST(NamesTest, EachPathReadsBackAndNoNameMakesALineOfItsOwn)
{
    for (bool dryRun : {false, true}) {
        TempTree tree, cwd, outside;
        outside.file("fake.obj", "keep");
        std::set<std::string> paths;
        for (const NameCase& c : kNames) {
            tree.file(c.name);
            paths.insert(tree.path(c.name));
        }
        TarnwickRun run;
        run.args = {"--log-file", tree.root()};
        if (dryRun) run.args.insert(run.args.begin(), "--dry-run");
        run.process.cwd = cwd.root();
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string verb = dryRun ? "Would delete file " : "Deleting file ";
        const std::vector<std::string> lines = SplitLines(result.out);
        ASSERT_EQ(lines.size(), std::size(kNames)) << result.out;
        std::set<std::string> readBack;
        for (const std::string& line : lines) {
            ASSERT_EQ(line.rfind(verb, 0), 0u) << line;
            const std::string shown = line.substr(verb.size());
            EXPECT_FALSE(HasControl(shown)) << shown;
            readBack.insert(ReadBackPath(shown));
        }
        EXPECT_EQ(readBack, paths);
        // Each name is quoted exactly when it needs it.
        for (const NameCase& c : kNames) {
            const std::string plain = verb + tree.path(c.name);
            const bool found = result.out.find(plain + "\n") != std::string::npos;
            EXPECT_EQ(found, !c.quoted) << c.label;
        }
        // The log file: the same lines, and no line end but CR LF.
        const std::string log = cwd.read("Cleaning Log.txt");
        std::string expected;
        for (const std::string& line : lines) expected += line + "\r\n";
        EXPECT_EQ(log, expected);
        EXPECT_EQ(outside.read("fake.obj"), "keep");
        EXPECT_EQ(tree.listing().empty(), !dryRun);
    }
}

TEST(NamesTest, TheDocumentedFormsOfALineFeedAndAnEscapeSequence)
{
    TempTree tree;
    tree.file("nl\nDeleting file fake.obj");
    tree.file("x\ny/Debug/esc\033[2J.txt");
    ProcessResult result = RunTarnwick({tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Sorted(SplitLines(result.out)),
              Sorted({"Deleting file \"" + tree.root() + "/nl\\nDeleting file fake.obj\"",
                      "Deleting file \"" + tree.root() + "/x\\ny/Debug/esc\\033[2J.txt\"",
                      "Removing directory \"" + tree.root() + "/x\\ny/Debug\""}));
}

// The part of a path checked for a folder is not checked again for the
// next line in it: a subfolder's name, or a folder whose name only begins
// like the one before, still gets its quotes.
TEST(NamesTest, AFolderPartFoundPlainBeforeLeavesTheRestChecked)
{
    TempTree tree;
    for (const char* file :
         {"plain/a.obj", "plain/sub\tfolder/b.obj", "plain/sub\tfolder/deeper/c.obj", "plain\"x/d.obj", "plain/e.obj"})
        tree.file(file);
    ProcessResult result = RunTarnwick({"--jobs", "1", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string r = tree.root();
    EXPECT_EQ(Sorted(SplitLines(result.out)),
              Sorted({"Deleting file " + r + "/plain/a.obj", "Deleting file \"" + r + "/plain/sub\\tfolder/b.obj\"",
                      "Deleting file \"" + r + "/plain/sub\\tfolder/deeper/c.obj\"",
                      "Deleting file \"" + r + "/plain\\\"x/d.obj\"", "Deleting file " + r + "/plain/e.obj"}));
}

// The messages on standard error that name a path quote it the same way:
// a deletion refused, a folder that cannot be listed, the summary's list,
// a refused root, a usage error. The JSON lines keep the path exact.
TEST(NamesTest, MessagesOnStandardErrorQuoteTheirPaths)
{
    TempTree tree;
    tree.file("locked\n/a\tb.obj");
    tree.folder("shut\033[1m");
    tree.chmod("locked\n", 0555);
    tree.chmod("shut\033[1m", 0);
    TarnwickRun run;
    run.args = {"--summary", tree.root()};
    run.unprivileged = true;
    ProcessResult text = RunTarnwick(run);
    run.args = {"--json", tree.root()};
    ProcessResult json = RunTarnwick(run);
    tree.chmod("locked\n", 0755);
    tree.chmod("shut\033[1m", 0755);

    const std::string file = "\"" + tree.root() + "/locked\\n/a\\tb.obj\"";
    const std::string denied = std::strerror(EACCES);
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "Deleting file " + file + "\n");
    EXPECT_NE(text.err.find("tarnwick: cannot delete file " + file + ": " + denied + "\n"), std::string::npos)
        << text.err;
    EXPECT_NE(text.err.find("tarnwick: cannot list folder \"" + tree.root() + "/shut\\033[1m\": " + denied + "\n"),
              std::string::npos)
        << text.err;
    EXPECT_NE(text.err.find("\n    cannot delete file " + file + ": " + denied + "\n"), std::string::npos) << text.err;
    EXPECT_EQ(text.err.find('\t'), std::string::npos);
    EXPECT_EQ(text.err.find('\033'), std::string::npos);

    // JSON escapes by its own rules, and keeps the path exact.
    EXPECT_NE(json.out.find("\"path\":\"" + tree.root() + "/locked\\n/a\\tb.obj\""), std::string::npos) << json.out;
    // Among the failures, the folder that could not be listed too, in the order met.
    const std::size_t failures = json.out.find("\"failures\":[");
    ASSERT_NE(failures, std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"cannot delete file " + tree.root() + "/locked\\n/a\\tb.obj: ", failures),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"cannot list folder " + tree.root() + "/shut\\u001b[1m: ", failures), std::string::npos)
        << json.out;
    EXPECT_NE(json.err.find("tarnwick: cannot delete file " + file), std::string::npos) << json.err;

    tree.link("root\nlink", "/");
    ProcessResult root = RunTarnwick({"--dry-run", tree.path("root\nlink")});
    EXPECT_EQ(root.status, 2);
    EXPECT_EQ(root.err,
              "tarnwick: refusing to clean \"" + tree.root() + "/root\\nlink\": it is the file system root\n");

    // Arguments named in a refusal, as typed.
    ProcessResult usage = RunTarnwick({tree.root(), "second\ndir"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(
        usage.err,
        "tarnwick: cannot list folder \"second\\ndir\": No such file or directory\ntarnwick: nothing was deleted\n");
    ProcessResult option = RunTarnwick({"--\033[2J", tree.root()});
    EXPECT_EQ(option.err, "tarnwick: unknown option \"--\\033[2J\" (try 'tarnwick --help')\n");
}
