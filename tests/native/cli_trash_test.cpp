// tarnwick --trash on Linux: entries land in the freedesktop.org trash with
// .trashinfo files that a standard restore reads, clashing names get
// unique ones, a tree on another file system uses that mount's trash, and
// whatever cannot be put in a trash stays where it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mounts_expected.h"
#include "temp_tree.h"
#include "tarnwick_process.h"

namespace {

// Undoes the %XX escapes of a Path= value in one pass, byte by byte, so "a%20b" gives "a b" and
// "%2525" gives "%25". A '%' without two hex digits after it is kept as it stands.
std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound lets an escape end the text: in "%41" the test at i = 0 is 2 < 3. The casts
        // matter because isxdigit takes no negative values, which a plain char above 0x7f may be.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // "ff" becomes 255 and then the single byte 0xff, so names that are not valid UTF-8
            // come back unchanged.
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Names of the direct entries of a folder, without "." and "..". A folder that cannot be opened
// gives an empty list just as an empty one does, so callers may ask about folders that need not
// exist.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    // readdir promises no order; the tests compare with lists written in byte order.
    std::sort(names.begin(), names.end());
    return names;
}

// One entry of a trash directory, read the way a restoring tool reads it.
struct Trashed {
    std::string name;      // in files/
    std::string original;  // decoded Path=, made absolute
    // Stays 0 if the date does not parse, which then fails a comparison with the time of the run.
    std::time_t deleted = 0;
};

// Every entry of the trash directory `trash`, checked against the format:
// the header, Path= and DeletionDate= in their forms, and a files/ entry
// for each info file. `top` is where relative paths start (a mount's top
// directory); empty for the home trash, whose paths must be absolute.
std::map<std::string, Trashed> ReadTrash(const std::string& trash, const std::string& top = "")
{
    // Keyed by the name in files/, not by the original path, because two entries may come from the
    // same path. The checks are EXPECTs since an ASSERT cannot be used in a function that returns
    // a value.
    std::map<std::string, Trashed> entries;
    // Tests the shape only; strptime below does the parsing into numbers.
    const std::regex date(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
    for (const std::string& info : Names(trash + "/info")) {
        const std::string suffix = ".trashinfo";
        EXPECT_GT(info.size(), suffix.size());
        EXPECT_EQ(info.compare(info.size() - suffix.size(), suffix.size(), suffix), 0) << info;
        Trashed entry;
        entry.name = info.substr(0, info.size() - suffix.size());
        std::ifstream in(trash + "/info/" + info);
        std::string header, path, when, extra;
        std::getline(in, header);
        std::getline(in, path);
        std::getline(in, when);
        // A newline that ends the third line is fine: the fourth getline then finds no characters
        // and fails, as wanted.
        EXPECT_FALSE(std::getline(in, extra)) << "more than three lines in " << info;
        EXPECT_EQ(header, "[Trash Info]");
        EXPECT_EQ(path.rfind("Path=", 0), 0u) << path;
        EXPECT_EQ(when.rfind("DeletionDate=", 0), 0u) << when;
        // 5 is the length of "Path=".
        std::string value = PercentDecode(path.substr(5));
        if (top.empty()) {
            EXPECT_EQ(value[0], '/') << "the home trash holds absolute paths: " << value;
            entry.original = value;
        } else {
            EXPECT_NE(value[0], '/') << "a mount's trash holds paths relative to its top: " << value;
            EXPECT_EQ(value.find(".."), std::string::npos);
            // The relative value is joined to the mount's top directory, so callers compare and
            // rename absolute paths for both kinds of trash.
            entry.original = top + "/" + value;
        }
        // 13 is the length of "DeletionDate=".
        std::string stamp = when.substr(13);
        EXPECT_TRUE(std::regex_match(stamp, date)) << stamp;
        std::tm local{};
        if (::strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%S", &local) != nullptr) {
            // The stamp is local time without a zone, so mktime has to work out whether daylight
            // saving time applied. The 0 left by the initialisation would claim it did not and put
            // summer dates an hour off.
            local.tm_isdst = -1;
            entry.deleted = std::mktime(&local);
        }
        // lstat, so that a trashed symbolic link counts as present even when its target is gone.
        struct stat info_;
        EXPECT_EQ(::lstat((trash + "/files/" + entry.name).c_str(), &info_), 0) << "no files/ entry for " << info;
        entries[entry.name] = entry;
    }
    // Nothing in files/ without its info file.
    for (const std::string& name : Names(trash + "/files")) EXPECT_TRUE(entries.count(name)) << name;
    return entries;
}

// Puts everything in `trash` back where its info file says, as the
// freedesktop.org restore does: a rename, then the info file goes.
void RestoreAll(const std::string& trash, const std::map<std::string, Trashed>& entries)
{
    // Needs the trash and the original places on one file system, since rename cannot cross to
    // another, and needs each original's parent folder to exist still. A failed ASSERT ends only
    // this function; the caller carries on.
    for (const auto& [name, entry] : entries) {
        // The rename goes first, so a failure leaves the info file that still says where the entry
        // belongs.
        ASSERT_EQ(::rename((trash + "/files/" + name).c_str(), entry.original.c_str()), 0)
            << entry.original << ": " << std::strerror(errno);
        ASSERT_EQ(::unlink((trash + "/info/" + name + ".trashinfo").c_str()), 0);
    }
}

// Relative path and content of every entry: what a restore must give back.
std::map<std::string, std::string> Contents(const TempTree& tree)
{
    std::map<std::string, std::string> contents;
    // A listing entry that ends in '/' is a folder and has no content to read. It still gets a
    // key, so an empty folder that fails to come back shows up as a difference.
    for (const std::string& entry : tree.listing()) contents[entry] = entry.back() == '/' ? "" : tree.read(entry);
    return contents;
}

std::vector<std::string> Originals(const std::map<std::string, Trashed>& entries)
{
    // Sorted by path, so the expected lists do not depend on the names chosen in files/. Byte
    // order puts capitals first: "Debug" comes before "a.obj".
    std::vector<std::string> paths;
    for (const auto& [name, entry] : entries) paths.push_back(entry.original);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Asks the shell whether it finds the program on PATH. The name goes into the command line
// unquoted, so pass plain program names.
bool HaveTool(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A tree with each kind of outcome: a.obj and src/b.pdb go as single files, Debug goes whole, and
// src/main.cpp stays. Because main.cpp stays, src/ does too, and a restore by rename finds the
// parent folder of b.pdb. Debug/empty is there to show that a folder without files also survives
// the trip.
void MakeProject(const TempTree& tree)
{
    tree.file("a.obj", "object a");
    tree.file("src/b.pdb", "program database");
    tree.file("src/main.cpp", "int main() {}");
    tree.file("Debug/x.txt", "in debug");
    tree.file("Debug/sub/y.bin", "deeper");
    tree.folder("Debug/empty");
}

// Gives each test a tree to clean and a data home of its own, so the home trash under test is
// data/Trash and not that of the user who runs the tests.
class TrashTest : public ::testing::Test {
protected:
    // Runs tarnwick with --trash put before `args` and notes the time on both sides of the run, so
    // that a test can check the deletion dates. A test that needs other environment variables
    // builds its own TarnwickRun instead.
    ProcessResult Trash(std::vector<std::string> args, bool unprivileged = false)
    {
        TarnwickRun run;
        run.args = std::move(args);
        run.args.insert(run.args.begin(), "--trash");
        run.env = {"XDG_DATA_HOME=" + data.root()};
        run.unprivileged = unprivileged;
        run.process.mergeErr = merge;
        start = std::time(nullptr);
        ProcessResult result = RunTarnwick(run);
        end = std::time(nullptr);
        return result;
    }

    // Not created by the fixture: making the folder is part of what tarnwick is tested for.
    std::string HomeTrash() const { return data.path("Trash"); }

    TempTree tree;
    TempTree data;  // $XDG_DATA_HOME
    // Set before calling Trash() to get the error output in result.out together with the log.
    bool merge = false;
    // Clock readings around the latest Trash() call; a second call overwrites them.
    std::time_t start = 0, end = 0;
};

}  // namespace

TEST_F(TrashTest, FilesAndWholeFoldersLandInTheHomeTrashAndRestoreWhereTheyWere)
{
    // Both pictures are taken before the first run: the snapshot must be unchanged by the preview,
    // and the contents must be the same again after the restore at the end.
    MakeProject(tree);
    const auto before = Contents(tree);
    const std::vector<std::string> snapshot = Snapshot(tree.root());
    ASSERT_EQ(Trash({"--dry-run", tree.root()}).status, 0);
    EXPECT_EQ(Snapshot(tree.root()), snapshot);
    EXPECT_FALSE(data.exists("Trash")) << "a preview makes no trash";
    ProcessResult result = Trash({tree.root()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // A line for every file, those inside the folder included, in the words of the trash.
    std::vector<std::string> lines = SplitLines(result.out);
    // Sorted because the order of the lines is not what is tested here.
    std::sort(lines.begin(), lines.end());
    // Debug/sub and Debug/empty get no lines of their own; they leave as part of Debug.
    EXPECT_EQ(lines, (std::vector<std::string>{"Trashing directory " + tree.path("Debug"),
                                               "Trashing file " + tree.path("Debug/sub/y.bin"),
                                               "Trashing file " + tree.path("Debug/x.txt"),
                                               "Trashing file " + tree.path("a.obj"),
                                               "Trashing file " + tree.path("src/b.pdb")}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"src/", "src/main.cpp"}));

    auto entries = ReadTrash(HomeTrash());
    // The build output folder is one entry, restorable as a folder.
    EXPECT_EQ(Originals(entries),
              (std::vector<std::string>{tree.path("Debug"), tree.path("a.obj"), tree.path("src/b.pdb")}));
    // Names does not descend, so y.bin is not listed here, only its folder sub.
    EXPECT_EQ(Names(HomeTrash() + "/files/Debug"), (std::vector<std::string>{"empty", "sub", "x.txt"}));
    // One second of slack on either side of the run: with start 100 and end 101, dates from 99 to
    // 102 pass.
    for (const auto& [name, entry] : entries) {
        EXPECT_GE(entry.deleted, start - 1) << name;
        EXPECT_LE(entry.deleted, end + 1) << name;
    }
    RestoreAll(HomeTrash(), entries);
    EXPECT_EQ(Contents(tree), before);
}

// In the trash's own words: each JSON object says the entry went to the
// trash, and what it was; the summary ends with how to get things back,
// and a preview says it would move them there.
TEST_F(TrashTest, TheJsonAndTheSummarySayTrashAndHowToRestore)
{
    // The contents are 1, 2 and 3 bytes long, so each "bytes" value below tells which file it
    // belongs to.
    tree.file("a.obj", "a");
    tree.file("Debug/x.txt", "xx");
    tree.file("Release/sub/y.txt", "yyy");
    // Which restore tools it names is this system's (RestoreNamesTheToolsThatWork).
    const std::string restore = "  To restore: the file manager's trash";
    ProcessResult preview = Trash({"--dry-run", "--summary", tree.root()});
    EXPECT_EQ(preview.status, 0) << preview.err;
    // rfind with position 0 can match only at the very beginning, so this is a "starts with" test;
    // the same form is used for the other headings.
    EXPECT_EQ(preview.err.rfind("Would move to the trash (dry run, nothing was changed):\n", 0), 0u) << preview.err;
    EXPECT_EQ(preview.err.find("To restore"), std::string::npos) << "nothing went anywhere";

    // --no-release leaves Release in place for the --keep-empty run further down.
    ProcessResult result = Trash({"--json", "--summary", "--no-release", tree.root()});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> objects = SplitLines(result.out);
    // Two files, one folder and the summary. An ASSERT, because back() and pop_back() need a
    // non-empty list.
    ASSERT_EQ(objects.size(), 4u) << result.out;
    const std::string summary = objects.back();
    // The summary has to be the last line, so it is taken off before sorting mixes the others.
    objects.pop_back();
    std::sort(objects.begin(), objects.end());
    // x.txt leaves inside Debug and is marked "with_folder"; its 2 bytes appear in its own object
    // and again in the folder's. a.obj goes by itself and has no such mark.
    EXPECT_EQ(objects,
              (std::vector<
                  std::string>{"{\"action\":\"trash\",\"entry\":\"file\",\"path\":\"" + tree.path("Debug/x.txt") +
                                   "\",\"category\":\"build-output\",\"bytes\":2,\"with_folder\":true,\"ok\":true}",
                               "{\"action\":\"trash\",\"entry\":\"file\",\"path\":\"" + tree.path("a.obj") +
                                   "\",\"category\":\"intermediate\",\"bytes\":1,\"ok\":true}",
                               "{\"action\":\"trash\",\"entry\":\"folder\",\"path\":\"" + tree.path("Debug") +
                                   "\",\"files\":1,\"bytes\":2,\"ok\":true}"}));
    EXPECT_EQ(summary.rfind("{\"action\":\"summary\",\"dry_run\":false,\"trash\":true,", 0), 0u) << summary;
    EXPECT_EQ(result.err.rfind("Moved to the trash:\n", 0), 0u) << result.err;
    // Finds where the last line starts. Beginning the search at size - 2 steps over the final
    // newline: in "ab\ncd\n" it starts at 4, finds the newline at 2 and gives 3.
    const std::size_t last = result.err.rfind('\n', result.err.size() - 2) + 1;
    EXPECT_EQ(result.err.compare(last, restore.size(), restore), 0) << result.err;

    // A kept folder's subfolder goes whole, as an entry of its own kind.
    ProcessResult kept = Trash({"--json", "--keep-empty", tree.root()});
    EXPECT_EQ(kept.status, 0) << kept.err;
    // Release itself stays, so its subfolder is what moves: one file, the 3 bytes of "yyy".
    EXPECT_NE(kept.out.find("{\"action\":\"trash\",\"entry\":\"subfolder\",\"path\":\"" + tree.path("Release/sub") +
                            "\",\"files\":1,\"bytes\":3,\"ok\":true}\n"),
              std::string::npos)
        << kept.out;
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Release/"}));
}

// The summary names the restore tools this system has, as PATH finds
// them in its absolute entries: trash-restore (trash-cli), and gio only
// with gvfs's trash backend, without which its restore fails.
TEST_F(TrashTest, RestoreNamesTheToolsThatWork)
{
    TempTree tools;
    for (const char* program : {"both/gio", "both/trash-restore", "gio/gio", "cli/trash-restore"}) {
        tools.file(program, "#!/bin/sh\nexit 0\n");
        tools.chmod(program, 0755);
    }
    tools.file("plain/trash-restore");  // not a program anyone may run
    tools.chmod("plain/trash-restore", 0644);
    // The two values for GVFS_MOUNTABLE_DIR differ only in this file: no-gvfs exists but has no
    // trash.mount in it.
    tools.file("gvfs/trash.mount", "[Mount]\nType=trash\n");
    tools.folder("no-gvfs");
    struct Case {
        std::string path;    // PATH
        const char* mounts;  // GVFS_MOUNTABLE_DIR, below `tools`
        std::string hint;
    };
    const std::string manager = "the file manager's trash";
    // clang-format off
    const Case cases[] = {
        {"", "gvfs", manager},
        {tools.path("cli"), "gvfs", manager + " or trash-restore"},
        {tools.path("gio"), "no-gvfs", manager},
        {tools.path("gio"), "gvfs", manager + " or gio trash --restore"},
        {tools.path("both"), "gvfs", manager + ", gio trash --restore or trash-restore"},
        {tools.path("both"), "no-gvfs", manager + " or trash-restore"},
        {tools.path("plain"), "gvfs", manager},
        {".::", "gvfs", manager},  // relative entries, run from both/
    };
    // clang-format on
    for (const Case& c : cases) {
        // The previous round moved a.obj away, so each round needs a new one; without it there
        // would be nothing to trash and no hint to check.
        tree.file("a.obj");
        TarnwickRun run;
        run.args = {"--trash", "--summary", tree.root()};
        run.env = {"XDG_DATA_HOME=" + data.root(), "PATH=" + c.path, "GVFS_MOUNTABLE_DIR=" + tools.path(c.mounts)};
        // For the PATH ".::" the run starts in both/, where "." and the empty entries would lead
        // to both tools. A hint that names neither shows that relative entries are passed over.
        // The other cases start in the root of `tools`.
        run.process.cwd = tools.path(c.path.empty() || c.path[0] == '/' ? "." : "both");
        ProcessResult result = RunTarnwick(run);
        EXPECT_EQ(result.status, 0) << c.path << result.err;
        EXPECT_FALSE(tree.exists("a.obj")) << c.path;
        const std::string line = "  To restore: " + c.hint + "\n";
        // Compares the end of the output with the expected line. Output shorter than the line is
        // compared whole, because the subtraction would wrap around to a huge number.
        EXPECT_EQ(result.err.size() >= line.size() ? result.err.substr(result.err.size() - line.size()) : result.err,
                  line)
            << c.path << " " << c.mounts;
    }
}

TEST_F(TrashTest, AStandardToolReadsAndRestoresTheEntries)
{
    // Both programs are needed: one to read the trash and one to put things back.
    if (!HaveTool("trash-list") || !HaveTool("trash-restore")) GTEST_SKIP() << "trash-cli is not installed";
    MakeProject(tree);
    const auto before = Contents(tree);
    ASSERT_EQ(Trash({tree.root()}).status, 0);
    const std::string env = "XDG_DATA_HOME=" + data.root();
    ProcessResult listed = RunProcess({"env", env, "trash-list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::vector<std::string> paths;
    // trash-list may show other trash directories of this system too, so only lines about this
    // tree count.
    for (const std::string& line : SplitLines(listed.out))
        if (line.find(tree.root()) != std::string::npos)
            paths.push_back(line.substr(20));  // after "YYYY-MM-DD hh:mm:ss "
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{tree.path("Debug"), tree.path("a.obj"), tree.path("src/b.pdb")}));

    // trash-restore asks which entry to restore; each answer puts one back.
    for (int left = 3; left > 0; --left) {
        // Each round starts trash-restore anew and it numbers the remaining entries from 0 again,
        // so the answer 0 is valid all three times.
        ProcessOptions options;
        options.cwd = tree.root();
        ProcessResult restored =
            RunProcess({"sh", "-c", "echo 0 | env '" + env + "' trash-restore '" + tree.root() + "'"}, options);
        EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
    }
    // The files must be back with their content, and the check after it wants nothing left over in
    // files/.
    EXPECT_EQ(Contents(tree), before);
    EXPECT_TRUE(Names(HomeTrash() + "/files").empty());
}

// The first run takes the plain names. In the second, a.obj is taken and a.2.obj is held by the
// stray, so the file becomes a.3.obj, while the folder becomes Release.2. The number goes before a
// file's extension.
TEST_F(TrashTest, ClashingNamesGetUniqueOnes)
{
    tree.file("a.obj", "first");
    tree.file("Release/r.lib", "first");
    ASSERT_EQ(Trash({tree.root()}).status, 0);
    tree.file("a.obj", "second");
    tree.file("Release/r.lib", "second");
    // An entry in files/ without an info file (another program's mishap)
    // is no free name either, and stays as it is.
    data.file("Trash/files/a.2.obj", "stray");
    ProcessResult result = Trash({tree.root()});
    ASSERT_EQ(result.status, 0) << result.err;
    // A rename onto an existing file replaces it without an error, so the stray's content is what
    // shows that the name was not reused.
    EXPECT_EQ(data.read("Trash/files/a.2.obj"), "stray");
    ::unlink(data.path("Trash/files/a.2.obj").c_str());  // ReadTrash takes files/ without info as a fault
    auto entries = ReadTrash(HomeTrash());
    // Two entries from each run. An ASSERT, because at() throws for a name that is not there.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.at("a.obj").original, tree.path("a.obj"));
    EXPECT_EQ(entries.at("a.3.obj").original, tree.path("a.obj"));
    EXPECT_EQ(entries.at("Release").original, tree.path("Release"));
    EXPECT_EQ(entries.at("Release.2").original, tree.path("Release"));
    // Both a.obj entries have the same original path; only the content tells which run each came
    // from.
    EXPECT_EQ(data.read("Trash/files/a.obj"), "first");
    EXPECT_EQ(data.read("Trash/files/a.3.obj"), "second");
    EXPECT_EQ(data.read("Trash/files/Release.2/r.lib"), "second");
}

TEST_F(TrashTest, NamesThatNeedEscapingAreEncodedAndComeBack)
{
    // A space, a literal "%25" whose '%' must itself be escaped or decoding would turn it into
    // "%", a byte that is not valid UTF-8, a two-byte character, and '#' and '?', which have a
    // meaning in URLs.
    const std::string odd = std::string("sp ace%25\xff\xc3\xa9#?.obj");
    tree.file(odd, "odd");
    ASSERT_EQ(Trash({tree.root()}).status, 0);
    auto entries = ReadTrash(HomeTrash());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->second.original, tree.path(odd));
    // The info file's own name carries the odd name as it is; only the Path= value is escaped.
    std::ifstream in(HomeTrash() + "/info/" + odd + ".trashinfo");
    std::string header, path;
    std::getline(in, header);
    std::getline(in, path);
    // Nothing but unreserved characters, '/' and %XX escapes.
    const std::string value = path.substr(5);
    // The two digits after a '%' are not skipped; they are looked at in their own turn and pass as
    // alphanumeric.
    for (std::size_t i = 0; i < value.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '%') {
            EXPECT_TRUE(i + 2 < value.size() && std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
                        std::isxdigit(static_cast<unsigned char>(value[i + 2])))
                << value;
        } else {
            EXPECT_TRUE(std::isalnum(c) || std::strchr("-._~/", c) != nullptr) << value;
        }
    }
}

// With --keep-empty the folder Debug stays and its direct entries move separately. sub goes as one
// entry with y.bin in it, yet the log names only the files.
TEST_F(TrashTest, AKeptFolderStaysAndEachEntryInsideGoesOnItsOwn)
{
    tree.file("Debug/x.txt", "x");
    tree.file("Debug/sub/y.bin", "y");
    ProcessResult result = Trash({"--keep-empty", tree.root()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = SplitLines(result.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Trashing file " + tree.path("Debug/sub/y.bin"),
                                               "Trashing file " + tree.path("Debug/x.txt")}));
    EXPECT_EQ(tree.listing(), (std::vector<std::string>{"Debug/"}));
    auto entries = ReadTrash(HomeTrash());
    EXPECT_EQ(Originals(entries), (std::vector<std::string>{tree.path("Debug/sub"), tree.path("Debug/x.txt")}));
    EXPECT_EQ(data.read("Trash/files/sub/y.bin"), "y");
}

TEST_F(TrashTest, TrashDirectoriesInTheTreeAreLeftAlone)
{
    // The home trash itself inside the tree, and a mount's trash: walking
    // them would shuffle what is in the trash.
    tree.file("share/Trash/files/old.obj", "old");
    tree.file("share/Trash/info/old.obj.trashinfo",
              "[Trash Info]\nPath=/x/old.obj\nDeletionDate=2020-01-01T00:00:00\n");
    // Besides the home trash, both layouts of a mount's trash are present, each holding an .obj
    // file that would be trashed anywhere else.
    tree.file(".Trash-0/files/Debug/z.obj", "z");
    tree.file(".Trash/0/files/w.obj", "w");
    tree.file("new.obj", "new");
    TarnwickRun run;
    run.args = {"--trash", tree.root()};
    // Makes share/Trash inside the tree the home trash, so the run writes into a folder that it
    // must not clean.
    run.env = {"XDG_DATA_HOME=" + tree.path("share")};
    ProcessResult result = RunTarnwick(run);
    ASSERT_EQ(result.status, 0) << result.err;
    // The whole output is compared: one extra line would mean that a trash directory was walked.
    EXPECT_EQ(result.out, "Trashing file " + tree.path("new.obj") + "\n");
    EXPECT_EQ(tree.read("share/Trash/files/old.obj"), "old");
    EXPECT_EQ(tree.read(".Trash-0/files/Debug/z.obj"), "z");
    EXPECT_EQ(tree.read(".Trash/0/files/w.obj"), "w");
    EXPECT_EQ(tree.read("share/Trash/files/new.obj"), "new");
}

namespace {

// One way in which the home trash cannot be used, and what tarnwick has to say about it.
struct BrokenTrash {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Prepares the empty data home before tarnwick runs.
    std::function<void(const TempTree& data)> make;
    // True where the obstacle is a permission bit: root is not held back by those, so such a case
    // proves something only without privileges.
    bool unprivileged;
    const char* reason;  // the end of each file's message
};

// Called by GoogleTest when it prints the parameter, which would otherwise appear as raw bytes.
void PrintTo(const BrokenTrash& c, std::ostream* out) { *out << c.name; }

// TrashTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BrokenTrashTest : public TrashTest, public ::testing::WithParamInterface<BrokenTrash> {};

// Two cases put a file where a folder belongs and two take write permission away. Where files/ is
// made beforehand, the trouble is confined to info.
const BrokenTrash kBrokenTrashes[] = {
    {"TrashIsAFile", [](const TempTree& data) { data.file("Trash", "not a folder"); }, false, "Not a directory"},
    {"InfoIsAFile",
     [](const TempTree& data) {
         data.folder("Trash/files");
         data.file("Trash/info", "not a folder");
     },
     false, "info: Not a directory"},
    {"DataHomeReadOnly", [](const TempTree& data) { data.chmod(".", 0555); }, true, "Permission denied"},
    {"InfoReadOnly",
     [](const TempTree& data) {
         data.folder("Trash/files");
         data.folder("Trash/info");
         data.chmod("Trash/info", 0555);
     },
     true, "Permission denied"},
};

}  // namespace

TEST_P(BrokenTrashTest, ATrashThatCannotBeWrittenDeletesNothing)
{
    const BrokenTrash& broken = GetParam();
    MakeProject(tree);
    broken.make(data);
    // Taken before the run; whatever fails inside the trash, the tree must match this exactly.
    const std::vector<std::string> before = Snapshot(tree.root());
    // The errors and the summary are then found in result.out, where the checks below look for
    // them.
    merge = true;
    ProcessResult result = Trash({"--summary", tree.root()}, broken.unprivileged);
    // Write permission comes back before any assertion can leave the test, since without it an
    // ordinary user could not delete what is inside.
    data.chmod(".", 0755);
    if (broken.unprivileged && data.exists("Trash/info")) data.chmod("Trash/info", 0755);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Snapshot(tree.root()), before) << "something left the tree";
    // One message for each entry that would have moved: Debug is reported as a whole, not file by
    // file.
    for (const char* gone : {"a.obj", "src/b.pdb", "Debug"}) {
        std::string message = "tarnwick: cannot move " + tree.path(gone) + " to the trash: ";
        std::size_t at = result.out.find(message);
        ASSERT_NE(at, std::string::npos) << result.out;
        // Cuts out the reason: from the end of the message to the next newline, so the length is
        // that newline's position minus `at` minus the message's size.
        std::string rest = result.out.substr(at + message.size(), result.out.find('\n', at) - at - message.size());
        EXPECT_NE(rest.find(HomeTrash()), std::string::npos) << rest;
        EXPECT_NE(rest.find(broken.reason), std::string::npos) << rest;
    }
    EXPECT_NE(result.out.find("  Total                           0 files"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("To restore"), std::string::npos) << "nothing to restore";
    // No info file may be left that describes an entry which never moved.
    if (data.exists("Trash/info")) {
        EXPECT_TRUE(Names(data.path("Trash/info")).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenTrashTest, ::testing::ValuesIn(kBrokenTrashes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrashTest, AFileTheSystemWillNotMoveStaysAndLeavesNoInfoBehind)
{
    if (ImmutableCapableBase().empty()) GTEST_SKIP() << "no file system here takes the immutable flag";
    // Both trees are on the file system that takes the immutable flag, in place of the fixture's
    // own, so the data home is on the same one as the files.
    TempTree base(ImmutableCapableBase()), home(ImmutableCapableBase());
    base.file("locked.obj", "locked");
    base.file("free.obj", "free");
    // An immutable file cannot be renamed, not even by root; the system answers EPERM.
    ASSERT_TRUE(SetImmutable(base.path("locked.obj"), true));
    TarnwickRun run;
    run.args = {"--trash", base.root()};
    run.env = {"XDG_DATA_HOME=" + home.root()};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 1);
    // An exact match, so free.obj must not have caused an error of its own.
    EXPECT_EQ(result.err,
              "tarnwick: cannot move " + base.path("locked.obj") + " to the trash: " + std::strerror(EPERM) + "\n");
    EXPECT_EQ(base.read("locked.obj"), "locked");
    // ReadTrash also checks that each info file has its entry in files/, so a leftover for
    // locked.obj would fail here.
    auto entries = ReadTrash(home.path("Trash"));
    EXPECT_EQ(Originals(entries), (std::vector<std::string>{base.path("free.obj")}));
}

namespace {

// A small tmpfs at `where`, seen by this process and its children only.
class PrivateTmpfs {
public:
    // Does not throw: a failure is kept in Why() for the fixture to report. The steps depend on
    // their order. The new namespace comes first, then all mounts are made private, since
    // otherwise the tmpfs could spread back to the system's namespace, and only then is it
    // mounted. The first two steps stay in effect for the rest of the process.
    PrivateTmpfs(const std::string& where, const char* options) : m_where(where)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            m_why = std::string("cannot make a private mount namespace: ") + std::strerror(errno);
        else if (::mount("tarnwick-test", where.c_str(), "tmpfs", 0, options) != 0)
            m_why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        else
            m_mounted = true;
    }
    ~PrivateTmpfs()
    {
        // Unmounts only what was mounted here. MNT_DETACH takes the mount out of the tree at once,
        // even if something still uses it.
        if (m_mounted) ::umount2(m_where.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    // Empty when Mounted() is true.
    const std::string& Why() const { return m_why; }

private:
    std::string m_where;
    std::string m_why;
    bool m_mounted = false;
};

// Puts the tree on a small tmpfs while the data home stays on the usual file system, so a plain
// rename into the home trash is impossible.
class OtherFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mount was tried when the members were constructed; a failure is dealt with here,
        // before any test body runs.
        if (!mount.Mounted()) SKIP_WITHOUT_MOUNTS(mount.Why());
        top = mountPoint.root();
        ::chmod(top.c_str(), 0755);
    }

    ProcessResult Trash(const std::string& folder, bool unprivileged = false)
    {
        TarnwickRun run;
        run.args = {"--trash", folder};
        run.env = {"XDG_DATA_HOME=" + data.root()};
        run.unprivileged = unprivileged;
        return RunTarnwick(run);
    }

    // Makes two things to trash, a.obj and the folder Release, and keep.cpp, which stays and so
    // keeps the project folder in place. Each file contains its own name, such as
    // "/Release/r.lib". It can be called again to replace what a run took away.
    void MakeTreeAt(const std::string& relative)
    {
        const std::string root = top + "/" + relative;
        for (const char* file : {"/a.obj", "/Release/r.lib", "/keep.cpp"}) {
            std::filesystem::path path = root + file;
            std::filesystem::create_directories(path.parent_path());
            // The temporary stream is closed at the end of the statement, so the content is
            // written before tarnwick starts.
            std::ofstream(path) << file;
        }
    }

    TempTree data;        // $XDG_DATA_HOME, on the usual file system
    TempTree mountPoint;  // outlives the mount
    // Declared after mountPoint because it uses its path, and so destroyed before it. The size is
    // small so that a test can fill it quickly.
    PrivateTmpfs mount{mountPoint.root(), "size=4m"};
    std::string top;
};

}  // namespace

TEST_F(OtherFileSystemTest, ATreeThereUsesThatMountsTrashWithRelativePaths)
{
    MakeTreeAt("proj");
    ProcessResult result = Trash(top + "/proj");
    ASSERT_EQ(result.status, 0) << result.err;
    // With no .Trash at the mount's top, the user's own directory is expected, named after the
    // numeric user id.
    const std::string trash = top + "/.Trash-" + std::to_string(::getuid());
    auto entries = ReadTrash(trash, top);
    EXPECT_EQ(Originals(entries), (std::vector<std::string>{top + "/proj/Release", top + "/proj/a.obj"}));
    EXPECT_FALSE(data.exists("Trash/files/a.obj")) << "nothing was copied across";
    struct stat info;
    ASSERT_EQ(::stat(trash.c_str(), &info), 0);
    // Only the user may look into it. The mask drops the file type bits and keeps the permissions
    // with the setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A rename works here because this trash and the project are on the same mount.
    RestoreAll(trash, entries);
    std::ifstream in(top + "/proj/Release/r.lib");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/Release/r.lib");
    // The listing tool is a child of this process and so sees the private mount as well.
    if (HaveTool("trash-list")) {
        ASSERT_EQ(Trash(top + "/proj").status, 0);
        ProcessResult listed = RunProcess({"env", "XDG_DATA_HOME=" + data.root(), "trash-list"});
        EXPECT_NE(listed.out.find(" " + top + "/proj/a.obj\n"), std::string::npos) << listed.out;
    }
}

TEST_F(OtherFileSystemTest, AnAdministratorsSharedTrashIsUsedOnlyWhenValid)
{
    const std::string uid = std::to_string(::getuid());
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string expected;  // the trash directory that must receive the entries
    };
    // mkdir's mode is reduced by the umask, 01777 becoming 01755 under 022, so chmod sets the
    // exact bits each case is about. Only a real folder with the sticky bit is accepted; otherwise
    // the run falls back to .Trash-uid and still succeeds.
    const std::vector<Case> cases = {
        {"sticky",
         [&] {
             ::mkdir((top + "/.Trash").c_str(), 01777);
             ::chmod((top + "/.Trash").c_str(), 01777);
         },
         top + "/.Trash/" + uid},
        {"not sticky",
         [&] {
             ::mkdir((top + "/.Trash").c_str(), 0777);
             ::chmod((top + "/.Trash").c_str(), 0777);
         },
         top + "/.Trash-" + uid},
        {"a link",
         [&] {
             ::mkdir((top + "/shared").c_str(), 01777);
             ::chmod((top + "/shared").c_str(), 01777);
             ::symlink("shared", (top + "/.Trash").c_str());
         },
         top + "/.Trash-" + uid},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, so that old entries are not counted again and .Trash
        // can be made anew in another form. lstat sees the link itself, not the folder it points
        // to.
        for (const char* old : {"/.Trash-0", "/.Trash", "/shared"}) {
            std::string path = top + old;
            struct stat info;
            if (::lstat(path.c_str(), &info) == 0) RemoveTreeAt(AT_FDCWD, path.c_str());
        }
        c.make();
        // The last run moved a.obj and Release away, so they are made again.
        MakeTreeAt("proj");
        ProcessResult result = Trash(top + "/proj");
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(Originals(ReadTrash(c.expected, top)),
                  (std::vector<std::string>{top + "/proj/Release", top + "/proj/a.obj"}))
            << c.name;
        // Nothing may be written through the link. In the other cases the folder does not exist,
        // and Names gives an empty list for it.
        EXPECT_TRUE(Names(top + "/shared").empty()) << c.name;
    }
}

TEST_F(OtherFileSystemTest, NoTrashThereRefusesTheFilesWithAClearError)
{
    // A writable project on a mount whose top directory is not: no trash
    // can be made there, and nothing is copied to the home trash instead.
    MakeTreeAt("proj");
    ::chmod(top.c_str(), 0555);
    // Runs without privileges, since root could create the trash in spite of mode 0555.
    ProcessResult result = Trash(top + "/proj", true);
    ::chmod(top.c_str(), 0755);
    EXPECT_EQ(result.status, 1);
    // The reason names the directory that could not be made and the system's error, and is the
    // same for both entries.
    const std::string why = "no trash on its file system (" + top + "/.Trash-" + std::to_string(::getuid()) + ": " +
                            std::strerror(EACCES) + ")";
    std::vector<std::string> errors = SplitLines(result.err);
    std::sort(errors.begin(), errors.end());
    // The complete error output: one line for the folder and one for the file, and nothing about
    // r.lib inside.
    EXPECT_EQ(errors, (std::vector<std::string>{"tarnwick: cannot move " + top + "/proj/Release to the trash: " + why,
                                                "tarnwick: cannot move " + top + "/proj/a.obj to the trash: " + why}));
    struct stat info;
    EXPECT_EQ(::stat((top + "/proj/a.obj").c_str(), &info), 0);
    EXPECT_EQ(::stat((top + "/proj/Release/r.lib").c_str(), &info), 0);
    EXPECT_FALSE(data.exists("Trash/files/a.obj"));
}

TEST_F(OtherFileSystemTest, AFullHomeTrashDeletesNothingAndLeavesNoInfoBehind)
{
    // The home trash and the tree on one small file system that is full:
    // the info file cannot be written, so the entry does not move.
    MakeTreeAt("proj");
    // On the mount itself, so the home trash shares the project's file system. Its folders are
    // made before the space runs out, leaving the info file as the thing that cannot be written.
    const std::string home = top + "/home";
    ::mkdir(home.c_str(), 0700);
    ::mkdir((home + "/Trash").c_str(), 0700);
    ::mkdir((home + "/Trash/files").c_str(), 0700);
    ::mkdir((home + "/Trash/info").c_str(), 0700);
    {
        // The inner block closes the stream, and with it writes out its buffer, before tarnwick
        // runs.
        std::ofstream fill(top + "/fill", std::ios::binary);
        std::string block(65536, 'f');
        // Ends when a write fails and the stream turns false. 4 MiB hold at most 64 blocks of
        // 65536 bytes, so this is quick.
        while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    TarnwickRun run;
    run.args = {"--trash", top + "/proj"};
    run.env = {"XDG_DATA_HOME=" + home};
    ProcessResult result = RunTarnwick(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("tarnwick: cannot move " + top + "/proj/a.obj to the trash: cannot write " + home +
                              "/Trash/info/a.obj.trashinfo: " + std::strerror(ENOSPC) + "\n"),
              std::string::npos)
        << result.err;
    // A full tmpfs may still allow an empty file to be created, so the info file can exist by the
    // time writing to it fails; it has to be removed again.
    EXPECT_TRUE(Names(home + "/Trash/info").empty());
    EXPECT_TRUE(Names(home + "/Trash/files").empty());
    struct stat info;
    EXPECT_EQ(::stat((top + "/proj/a.obj").c_str(), &info), 0);
    EXPECT_EQ(::stat((top + "/proj/Release/r.lib").c_str(), &info), 0);
}

TEST_F(TrashTest, AFolderNotAllOfWhichCanBeListedStaysWhole)
{
    // Its unlisted content would leave without a line in the log.
    tree.file("Debug/x.txt", "x");
    tree.file("Debug/locked/secret.txt", "s");
    tree.chmod("Debug/locked", 0);
    // Without privileges, because root could list a folder of mode 0.
    ProcessResult result = Trash({tree.root()}, true);
    // Restored before the checks, as listing() has to read the folder too.
    tree.chmod("Debug/locked", 0755);
    EXPECT_EQ(result.status, 1);
    // Not sorted, so the order counts as well: the file's line and then the folder's, both present
    // although the move is refused afterwards.
    EXPECT_EQ(result.out,
              "Trashing file " + tree.path("Debug/x.txt") + "\nTrashing directory " + tree.path("Debug") + "\n");
    // The first error explains the second: the folder that could not be listed, then the refusal
    // for the whole of Debug.
    EXPECT_EQ(result.err, "tarnwick: cannot list folder " + tree.path("Debug/locked") +
                              ": Permission denied\ntarnwick: cannot move " + tree.path("Debug") +
                              " to the trash: not all of it could be listed, so it stays where it is\n");
    EXPECT_EQ(tree.listing(),
              (std::vector<std::string>{"Debug/", "Debug/locked/", "Debug/locked/secret.txt", "Debug/x.txt"}));
}
