// tarnwick-cli.exe deleting on several Windows threads under Wine: the same
// tree cleaned with --jobs 1 and --jobs 8 gives the same standard output,
// log file, summary and tree, failures included.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli_process.h"
#include "linux_side.h"

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Many small folders, a large one, build output folders with nested
// folders, sources that stay, and files the system refuses to delete.
void MakeTree(const ShellTree& tree)
{
    for (int p = 0; p < 12; ++p) {
        const std::string project = "p" + std::to_string(p) + "\\";
        for (int f = 0; f < 8; ++f) tree.file(project + "f" + std::to_string(f) + ".obj");
        tree.file(project + "main.cpp");
        tree.file(project + "Debug\\game.exe");
        tree.file(project + "Debug\\sub\\vc60.pdb");
        tree.file(project + "Release\\game.pch");
    }
    for (int f = 0; f < 300; ++f) tree.file("big\\f" + std::to_string(f) + ".obj");
    for (const char* locked : {"p3\\f2.obj", "p7\\Debug\\game.exe", "big\\f100.obj"})
        SetFileAttributesA(tree.path(locked).c_str(), FILE_ATTRIBUTE_READONLY);
}

}  // namespace

TEST(CliJobsTest, EightThreadsGiveTheRunOfOne)
{
    std::map<int, std::string> outputs, logs;
    std::map<int, std::vector<std::string>> left;
    for (int jobs : {1, 8}) {
        ShellTree tree;
        MakeTree(tree);
        CliOptions options;
        options.directory = tree.root();
        tree.folder("logs");
        CliResult result =
            RunCli({"--jobs", std::to_string(jobs), "--summary", "--log-file=logs\\run.txt", tree.root()}, options);
        EXPECT_EQ(result.status, 1u) << result.err;
        outputs[jobs] = Replaced(result.out + result.err, tree.root(), "ROOT");
        logs[jobs] = Replaced(tree.read("logs\\run.txt"), tree.root(), "ROOT");
        for (const char* locked : {"p3\\f2.obj", "p7\\Debug\\game.exe", "big\\f100.obj"})
            SetFileAttributesA(tree.path(locked).c_str(), FILE_ATTRIBUTE_NORMAL);
        left[jobs] = tree.listing();
    }
    EXPECT_EQ(outputs[8], outputs[1]);
    EXPECT_EQ(logs[8], logs[1]);
    EXPECT_EQ(left[8], left[1]);
    EXPECT_GT(CrLfLines(logs[1]).size(), 400u);
    EXPECT_NE(outputs[1].find("cannot delete file ROOT\\big\\f100.obj"), std::string::npos) << outputs[1];
}
