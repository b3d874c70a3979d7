// tarnwick-cli.exe --trash under Wine, where the Recycle Bin is the
// freedesktop.org trash of the Linux user: $XDG_DATA_HOME/Trash, with
// files/NAME and info/NAME.trashinfo. Each test gives the program a
// trash of its own in a temporary folder, never the user's.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"

namespace {

std::string Line(std::string text)
{
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class RecycleBinTest : public ::testing::Test {
protected:
    // The Linux path of the trash's parent, without "..", which Wine's
    // trash does not take.
    std::string DataHome() const { return Line(m_home.shell("pwd -P")); }

    CliResult Trash(std::vector<std::string> arguments, const std::string& dataHome = "") const
    {
        CliOptions options;
        options.environment = {{"XDG_DATA_HOME", dataHome.empty() ? DataHome() : dataHome}};
        arguments.insert(arguments.begin(), "--trash");
        return RunCli(arguments, options);
    }

    // What the trash holds, as ShellTree::listing shows it: files/... and info/...
    std::vector<std::string> TrashListing() const
    {
        std::string output = m_home.shell("cd Trash 2>/dev/null || exit 0\n"
                                          "find files info -mindepth 1 \\( -type l -printf '%p -> %l\\n' \\) -o "
                                          "\\( -type d -printf '%p/\\n' \\) -o -printf '%p\\n' | LC_ALL=C sort");
        std::vector<std::string> entries;
        for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
            entries.push_back(output.substr(start, end - start));
        return entries;
    }

    // The trash's own names are the Linux ones (UTF-8), so it is read from that side.
    std::string Read(const std::string& inTrash) const { return m_home.shell("cat " + Quoted("Trash/" + inTrash)); }
    std::string Info(const std::string& name) const { return Read("info/" + name + ".trashinfo"); }

    // A .trashinfo file as freedesktop.org lays it out: the original path,
    // percent-encoded (no blank, no byte above ASCII left as it is), and
    // the local date and time of the deletion. Wine writes its own Linux
    // name of the path, which for drive C: runs through the prefix's
    // dosdevices/c: link: it leads to the same place.
    void ExpectInfo(const std::string& name, const std::string& originalUnixPath) const
    {
        static const std::regex form(
            "\\[Trash Info\\]\nPath=([!-~]*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
        std::string info = Info(name);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(info, match, form)) << name << ":\n" << info;
        EXPECT_EQ(RealPath(PercentDecoded(match[1].str())), RealPath(originalUnixPath))
            << name << ": " << match[1].str();
    }

    static std::string RealPath(const std::string& unixPath)
    {
        return Line(RunShell("realpath -m " + Quoted(unixPath)));
    }

    static std::string PercentDecoded(const std::string& text)
    {
        std::string decoded;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += text[i];
            }
        }
        return decoded;
    }

    // Puts every entry back where its info says it came from, as a file
    // manager's "restore" does by the freedesktop.org rules.
    void RestoreAll() const
    {
        m_home.shell("cd Trash/info\n"
                     "for info in *.trashinfo; do\n"
                     "  name=${info%.trashinfo}\n"
                     "  path=$(sed -n 's/^Path=//p' \"$info\" | python3 -c 'import sys, urllib.parse; "
                     "sys.stdout.write(urllib.parse.unquote(sys.stdin.read().strip()))')\n"
                     "  mv \"../files/$name\" \"$path\" && rm \"$info\"\n"
                     "done");
    }

    ShellTree m_tree;
    ShellTree m_home;
};

}  // namespace

TEST_F(RecycleBinTest, FilesAndWholeFoldersLandThereWithTheirInfoAndRestoreWhereTheyWere)
{
    ShellTree outside;
    outside.file("canary.obj");
    m_tree.file("proj\\a.obj", "a");
    m_tree.file("proj\\main.cpp", "keep");
    m_tree.file("proj\\Debug\\x\\b.pdb", "bb");
    m_tree.file("proj\\Debug\\c.ilk", "ccc");
    m_tree.file("proj\\sub\\Release\\r.obj", "rrrr");
    // clang-format off
    m_tree.shell("mkdir 'proj/my dir' && printf e > 'proj/my dir/caf\xc3\xa9 one.obj' && "
                 "ln -s " + Quoted(outside.unix()) + " proj/Debug/outside");
    // clang-format on
    const std::vector<std::string> before = m_tree.listing();
    const std::string proj = m_tree.path("proj");

    CliResult result = Trash({"--summary", proj});
    EXPECT_EQ(result.status, 0u) << result.err;
    // The lines of a real run: every file that leaves is named, in its
    // folder too, and so is the link that leaves with it.
    EXPECT_EQ(CrLfLines(result.out),
              (std::vector<std::string>{"Trashing file " + proj + "\\a.obj", "Trashing file " + proj + "\\Debug\\c.ilk",
                                        "Trashing file " + proj + "\\Debug\\outside",
                                        "Trashing file " + proj + "\\Debug\\x\\b.pdb",
                                        "Trashing directory " + proj + "\\Debug",
                                        "Trashing file " + proj + "\\my dir\\caf\xc3\xa9 one.obj",
                                        "Trashing file " + proj + "\\sub\\Release\\r.obj",
                                        "Trashing directory " + proj + "\\sub\\Release"}));
    EXPECT_EQ(result.err.rfind("Moved to the trash:\r\n", 0), 0u) << result.err;
    const std::string restore = "  To restore: open the Recycle Bin and restore them from there\r\n";
    EXPECT_EQ(result.err.substr(result.err.size() - std::min(result.err.size(), restore.size())), restore);
    EXPECT_EQ(m_tree.listing(), (std::vector<std::string>{"proj/", "proj/main.cpp", "proj/my dir/", "proj/sub/"}));

    // One entry per file and per build output folder, the folder whole,
    // its link moved as the link it is.
    EXPECT_EQ(TrashListing(),
              (std::vector<std::string>{"files/Debug/", "files/Debug/c.ilk", "files/Debug/outside -> " + outside.unix(),
                                        "files/Debug/x/", "files/Debug/x/b.pdb", "files/Release/",
                                        "files/Release/r.obj", "files/a.obj", "files/caf\xc3\xa9 one.obj",
                                        "info/Debug.trashinfo", "info/Release.trashinfo", "info/a.obj.trashinfo",
                                        "info/caf\xc3\xa9 one.obj.trashinfo"}));
    const std::string unixProj = m_tree.unix("proj");
    ExpectInfo("a.obj", unixProj + "/a.obj");
    ExpectInfo("Debug", unixProj + "/Debug");
    ExpectInfo("Release", unixProj + "/sub/Release");
    ExpectInfo("caf\xc3\xa9 one.obj", unixProj + "/my dir/caf\xc3\xa9 one.obj");
    EXPECT_EQ(outside.read("canary.obj"), "x");

    RestoreAll();
    EXPECT_EQ(m_tree.listing(), before);
    EXPECT_EQ(m_tree.read("proj\\Debug\\x\\b.pdb"), "bb");
    EXPECT_EQ(m_tree.read("proj\\sub\\Release\\r.obj"), "rrrr");
    EXPECT_EQ(TrashListing(), (std::vector<std::string>{}));
}

TEST_F(RecycleBinTest, AStandardToolListsWhatWentThere)
{
    if (Line(m_home.shell("command -v trash-list || true")).empty()) GTEST_SKIP() << "trash-cli is not installed";
    m_tree.file("proj\\a.obj");
    m_tree.file("proj\\Debug\\b.pdb");
    ASSERT_EQ(Trash({m_tree.path("proj")}).status, 0u);
    // trash-list also lists the trashes of every mount; only ours count here.
    std::string listed = m_home.shell("XDG_DATA_HOME=" + Quoted(DataHome()) +
                                      " trash-list | sed 's/^[^ ]* [^ ]* //' | LC_ALL=C sort");
    std::vector<std::string> paths;
    for (std::size_t start = 0, end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1)
        if (listed.find(m_tree.root().substr(m_tree.root().rfind('\\') + 1), start) < end)
            paths.push_back(RealPath(listed.substr(start, end - start)));
    EXPECT_EQ(paths,
              (std::vector<std::string>{RealPath(m_tree.unix("proj\\Debug")), RealPath(m_tree.unix("proj\\a.obj"))}))
        << listed;
}

TEST_F(RecycleBinTest, ClashingNamesGetUniqueOnes)
{
    for (const char* content : {"first", "second", "third"}) {
        m_tree.file("proj\\a.obj", content);
        ASSERT_EQ(Trash({m_tree.path("proj")}).status, 0u);
    }
    std::vector<std::string> entries = TrashListing();
    ASSERT_EQ(entries.size(), 6u) << ::testing::PrintToString(entries);
    std::vector<std::string> contents;
    for (const std::string& entry : entries) {
        if (entry.rfind("files/", 0) != 0) continue;
        const std::string name = entry.substr(6);
        EXPECT_EQ(name.rfind("a.obj", 0), 0u) << name;
        ExpectInfo(name, m_tree.unix("proj\\a.obj"));
        contents.push_back(Read("files/" + name));
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second", "third"}));
}

// "Keep empty folders": the build output folder stays, and each entry
// inside goes on its own, a subfolder whole.
TEST_F(RecycleBinTest, AKeptFolderStaysAndEachEntryInsideGoesOnItsOwn)
{
    m_tree.file("proj\\Debug\\a.obj");
    m_tree.file("proj\\Debug\\sub\\b.pdb");
    CliResult result = Trash({"--keep-empty", m_tree.path("proj")});
    EXPECT_EQ(result.status, 0u) << result.err;
    EXPECT_EQ(m_tree.listing(), (std::vector<std::string>{"proj/", "proj/Debug/"}));
    EXPECT_EQ(TrashListing(), (std::vector<std::string>{"files/a.obj", "files/sub/", "files/sub/b.pdb",
                                                        "info/a.obj.trashinfo", "info/sub.trashinfo"}));
}

TEST_F(RecycleBinTest, ADryRunMovesNothingAndMakesNoTrash)
{
    m_tree.file("proj\\a.obj");
    m_tree.file("proj\\Debug\\b.pdb");
    const std::vector<std::string> before = m_tree.listing();
    CliResult result = Trash({"--dry-run", m_tree.path("proj")});
    EXPECT_EQ(result.status, 0u);
    EXPECT_EQ(CrLfLines(result.out).size(), 3u) << result.out;
    EXPECT_EQ(m_tree.listing(), before);
    EXPECT_FALSE(m_home.exists("Trash"));
}

// What the bin cannot take, Wine's shell would delete for good, and with a
// display it would first ask in a window; neither happens: the entry
// stays, is named with the reason, and the run ends with status 1.
// (The Windows tests run on an X display, so a question would hang the
// run until its time-out.)
TEST_F(RecycleBinTest, WhatTheBinCannotTakeStaysAndNoWindowAsks)
{
    struct Case {
        const char* name;
        const char* setUp;     // shell, in the data home
        const char* dataHome;  // below the data home
        bool needsImmutable;
    };
    const Case cases[] = {
        {"the trash is a file", ": > Trash", "", false},
        {"a data home Wine does not take", "mkdir real", "/real/../real", false},
        {"its files folder cannot be written", "mkdir -p Trash/files Trash/info && chattr +i Trash/files", "", true},
    };
    for (const Case& c : cases) {
        ShellTree tree;
        tree.file("proj\\a.obj");
        tree.file("proj\\Debug\\x\\b.pdb");
        const std::vector<std::string> before = tree.listing();
        ShellTree home;
        if (Line(home.shell(std::string(c.setUp) + " 2>/dev/null && echo ok || true")) != "ok") {
            // chattr needs ext4 or the like; the other cases need nothing.
            EXPECT_TRUE(c.needsImmutable) << c.name << ": cannot set up";
            std::cerr << "not run: " << c.name << " (no immutable flag here)\n";
            continue;
        }
        CliOptions options;
        options.environment = {{"XDG_DATA_HOME", Line(home.shell("pwd -P")) + c.dataHome}};
        CliResult result = RunCli({"--trash", tree.path("proj")}, options);
        EXPECT_EQ(result.status, 1u) << c.name;
        EXPECT_EQ(tree.listing(), before) << c.name << ": nothing deleted";
        // clang-format off
        EXPECT_EQ(CrLfLines(result.err),
                  (std::vector<std::string>{
                      "tarnwick-cli: cannot move " + tree.path("proj\\a.obj") +
                          " to the trash: the Recycle Bin cannot take it, so it stays where it is",
                      "tarnwick-cli: cannot move " + tree.path("proj\\Debug") +
                          " to the trash: the Recycle Bin cannot take it, so it stays where it is"}))
            << c.name;
        // clang-format on
        home.shell("chattr -i Trash/files 2>/dev/null || true");
    }
}

// An immutable Linux file: it cannot be moved, nor deleted instead.
TEST_F(RecycleBinTest, AFileTheSystemWillNotMoveIsReportedAndLeavesNoInfoBehind)
{
    m_tree.file("proj\\a.obj");
    m_tree.file("proj\\b.obj");
    if (!m_tree.immutable("proj/a.obj")) GTEST_SKIP() << "no immutable flag on this file system";
    CliResult result = Trash({m_tree.path("proj")});
    EXPECT_EQ(result.status, 1u);
    EXPECT_EQ(CrLfLines(result.err),
              std::vector<std::string>{"tarnwick-cli: cannot move " + m_tree.path("proj\\a.obj") +
                                       " to the trash: the Recycle Bin cannot take it, so it stays where it is"});
    EXPECT_EQ(m_tree.listing(), (std::vector<std::string>{"proj/", "proj/a.obj"}));
    EXPECT_EQ(TrashListing(), (std::vector<std::string>{"files/b.obj", "info/b.obj.trashinfo"}));
}

// A tree on another Linux file system (a small tmpfs): Wine copies a file
// across into the home trash, where it can be restored, but takes no
// folder across; the folder stays whole.
TEST_F(RecycleBinTest, OnAnotherFileSystemFilesAreCopiedThereAndFoldersStayWhole)
{
    m_tree.shell("mkdir mnt");
    if (Line(m_tree.shell("mount -t tmpfs -o size=1m tarnwick-test mnt 2>/dev/null && echo ok || true")) != "ok")
        GTEST_SKIP() << "no tmpfs could be mounted";
    m_tree.shell("printf a > mnt/a.obj && mkdir -p mnt/Debug && printf b > mnt/Debug/b.pdb");
    CliResult result = Trash({m_tree.path("mnt")});
    std::vector<std::string> left = m_tree.listing();
    std::vector<std::string> trash = TrashListing();
    m_tree.shell("umount -l mnt");
    EXPECT_EQ(result.status, 1u);
    EXPECT_EQ(CrLfLines(result.err),
              std::vector<std::string>{"tarnwick-cli: cannot move " + m_tree.path("mnt\\Debug") +
                                       " to the trash: the Recycle Bin cannot take it, so it stays where it is"});
    EXPECT_EQ(left, (std::vector<std::string>{"mnt/", "mnt/Debug/", "mnt/Debug/b.pdb"}));
    EXPECT_EQ(trash, (std::vector<std::string>{"files/a.obj", "info/a.obj.trashinfo"}));
    EXPECT_EQ(Read("files/a.obj"), "a");
}
