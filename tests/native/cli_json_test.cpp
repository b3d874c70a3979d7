// tarnwick --json: one object per line, read back by a real JSON parser,
// with paths that are not UTF-8 coming back byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "json_lines.h"
#include "temp_tree.h"
#include "tarnwick_process.h"

// Checks the JSON side of the cleaner at two levels: the string encoder by itself, against a table
// of byte strings, and whole runs, whose output a small Python script parses again. Each run test
// builds a temporary tree, runs the program on it and passes its standard output to ReadBack,
// which returns one sorted text line per object. Paths are compared as hex, so bytes that are not
// UTF-8 survive the trip through Python's text output.
TEST(JsonStringTest, UtfEightStaysAndEveryOtherByteIsALoneSurrogate)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain/path.obj", R"("plain/path.obj")"},
        {"quote\"back\\slash", R"("quote\"back\\slash")"},
        {"line\nfeed\ttab\rret\x01\x1f\x7f", "\"line\\nfeed\\ttab\\rret\\u0001\\u001f\x7f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        {"bad\xff", R"("bad\udcff")"},
        {"\x80lone", R"("\udc80lone")"},
        {"over\xc0\xaf", R"("over\udcc0\udcaf")"},                    // an overlong '/'
        {"sur\xed\xa0\x80", R"("sur\udced\udca0\udc80")"},            // an encoded surrogate
        {"cut\xe2\x82", R"("cut\udce2\udc82")"},                      // a sequence cut short
        {"big\xf4\x90\x80\x80", R"("big\udcf4\udc90\udc80\udc80")"},  // above U+10FFFF
        {std::string("nul\0byte", 8), R"("nul\u0000byte")"},
    };
    for (const auto& [bytes, json] : cases) EXPECT_EQ(JsonString(bytes), json) << json;
}

namespace {

// Reads tarnwick's JSON lines with Python's parser and prints one line per
// object: the action and its fields, paths as the hex of their bytes.
const char kReader[] = R"PY(
import json, sys
for line in open(sys.argv[1], encoding="utf-8", errors="strict"):
    o = json.loads(line)
    if o["action"] == "summary":
        c = o["categories"]
        print("summary", o["files"]["count"], o["files"]["bytes"], o["folders"], o["failed"], o["status"],
              c["intermediate"]["count"], c["build-output"]["bytes"], o["dry_run"], o["trash"])
        continue
    path = o["path"].encode("utf-8", "surrogateescape").hex()
    if o["action"] == "error":
        print("error", path, o["error"])
        continue
    print(o["action"], path, o.get("category", "-"), o["bytes"], o["ok"], o.get("error", "-"), o.get("dry_run", False))
)PY";

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: 0xff must give 15 for its high digit, where a negative char would
    // index before the table.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::vector<std::string> ReadBack(const std::string& json, const TempTree& scratch)
{
    // Both streams are temporaries, closed at the end of their statements, so the files are
    // complete before Python opens them.
    std::ofstream(scratch.path("out.json"), std::ios::binary) << json;
    std::ofstream(scratch.path("reader.py")) << kReader;
    ProcessResult read = RunProcess({"python3", scratch.path("reader.py"), scratch.path("out.json")});
    // An ASSERT cannot be used in a function that returns a value, so after a parse failure the
    // lines printed so far are still returned.
    EXPECT_EQ(read.status, 0) << read.err;
    std::vector<std::string> lines = SplitLines(read.out);
    // Sorting frees the tests from the order in which folders are walked; expected lists must
    // therefore be in sorted order too.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

TEST(JsonLinesTest, EveryObjectReadsBackWithItsBytes)
{
    TempTree tree, scratch;
    // clang-format off
    const std::string odd = "bad\xff" "caf\xc3\xa9 \"q\\\nx.obj";
    // clang-format on
    tree.file(odd, "12345");
    tree.file("Debug/x.txt", "abc");
    tree.file("locked/y.obj", "yy");
    tree.file("shut/z.txt");
    // Without write permission on the folder its file can be listed but not deleted; mode 0 on the
    // other folder prevents even the listing.
    tree.chmod("locked", 0555);
    tree.chmod("shut", 0);
    TarnwickRun run;
    run.args = {"--json", tree.root()};
    // Root would bypass these permission bits and neither failure would occur.
    run.unprivileged = true;
    ProcessResult result = RunTarnwick(run);
    tree.chmod("locked", 0755);
    tree.chmod("shut", 0755);
    EXPECT_EQ(result.status, 1);
    for (const std::string& line : SplitLines(result.out)) EXPECT_EQ(line.rfind("{\"action\":", 0), 0u) << line;
    const std::string denied = std::strerror(EACCES);
    // The summary's 2 files and 8 bytes are the 5 and 3 that went; the refused 2 bytes are left
    // out. Its 2 failures are that file and the unlisted folder.
    EXPECT_EQ(ReadBack(result.out, scratch),
              (std::vector<std::string>{
                  "delete " + Hex(tree.path("Debug/x.txt")) + " build-output 3 True - False",
                  "delete " + Hex(tree.path(odd)) + " intermediate 5 True - False",
                  "delete " + Hex(tree.path("locked/y.obj")) + " intermediate 2 False " + denied + " False",
                  "error " + Hex(tree.path("shut")) + " " + denied,
                  "remove " + Hex(tree.path("Debug")) + " - 3 True - False",
                  "summary 2 8 1 2 1 1 3 False False",
              }));
    // Standard error still names the failure and the folder for a person.
    EXPECT_NE(result.err.find("tarnwick: cannot delete file " + tree.path("locked/y.obj") + ": " + denied),
              std::string::npos);
    EXPECT_NE(result.err.find("tarnwick: cannot list folder " + tree.path("shut") + ": " + denied + "\n"),
              std::string::npos);
}

TEST(JsonLinesTest, ADryRunSaysSoInEachObject)
{
    TempTree tree, scratch;
    tree.file("a.obj", "1234");
    ProcessResult result = RunTarnwick({"--json", "-n", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    // A preview reports ok as True and counts the 4 bytes as if deleted, so only dry_run tells it
    // from a real run.
    EXPECT_EQ(ReadBack(result.out, scratch),
              (std::vector<std::string>{"delete " + Hex(tree.path("a.obj")) + " intermediate 4 True - True",
                                        "summary 1 4 0 0 0 1 0 True False"}));
    EXPECT_TRUE(tree.exists("a.obj"));
}

// The objects are the output: -q drops the text lines, never them.
TEST(JsonLinesTest, QuietKeepsTheObjects)
{
    TempTree tree, scratch;
    tree.file("a.obj", "1234");
    ProcessResult result = RunTarnwick({"-q", "--json", "-n", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBack(result.out, scratch),
              (std::vector<std::string>{"delete " + Hex(tree.path("a.obj")) + " intermediate 4 True - True",
                                        "summary 1 4 0 0 0 1 0 True False"}));
}
