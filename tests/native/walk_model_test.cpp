// Differential test: a small, plainly written model of the cleaning rules
// against the engine, on random seeded trees with links among the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>

#include "engine_run.h"
#include "temp_tree.h"

namespace {

// Links are kinds of their own because the rules treat them apart: a file link or a dangling link
// is deleted by its name like a file, while a folder link is neither entered nor deleted.
enum class Node { File, Folder, FileLink, FolderLink, DanglingLink };

using Tree = std::map<std::string, Node>;  // relative path -> what lies there

// clang-format off
const char* const kFileNames[] = {
    "main.cpp", "a.obj", "B.OBJ", "x.o", "y.O", "z.oo", "p.pdb", "q.PCH", "r.exe", "lib.dll", "m.map",
    "n.ilk", "s.scc", "t.sbr", "u.bsc", "v.idb", "w.aps", "k.ncb", "o.opt", "g.plg", "c.ocx", "l.lib",
    "notes.txt", "file.obj.bak", ".ncb", "app.exe.manifest", "Makefile", "o", "ab.o1", "x.sccx"};
// Names are compared whole after lowering, so "ReLeAsE" counts as a build folder while "Releases",
// "Debug2" and "Debug.bak" are near misses that must be walked as plain folders.
const char* const kFolderNames[] = {"Debug", "debug", "DEBUG", "Release", "release", "ReLeAsE", "src", "res",
                                    "Releases", "Debug2", "Debug.bak", "OldRelease", "x", "lib", ".vs", "..x"};
// clang-format on

template <std::size_t N>
const char* Pick(std::mt19937& random, const char* const (&names)[N])
{
    return names[random() % N];
}

// Fills one folder with 1 to 6 entries and recurses into each new folder. Folders are made only at
// depths 0 to 3, so the recursion ends at depth 4, where rolls 6 and 7 give links and rolls 0 to 5
// fall through to plain files.
void Grow(Tree& tree, std::mt19937& random, const std::string& prefix, int depth)
{
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        const unsigned roll = random() % 20;
        Node node = Node::File;
        std::string name;
        if (roll < 8 && depth < 4) {
            node = Node::Folder;
            name = Pick(random, kFolderNames);
        } else if (roll == 6) {
            node = Node::FileLink;
            name = Pick(random, kFileNames);
        } else if (roll == 7) {
            node = Node::FolderLink;
            name = random() % 2 ? Pick(random, kFolderNames) : "linked";
        } else if (roll == 8) {
            node = Node::DanglingLink;
            name = Pick(random, kFileNames);
        } else {
            name = Pick(random, kFileNames);
        }
        const std::string path = prefix + name;
        // A name drawn twice keeps its first entry. Going on instead could grow children below a
        // path that is already a file.
        if (!tree.emplace(path, node).second) continue;
        if (node == Node::Folder) Grow(tree, random, path + "/", depth + 1);
    }
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, which a plain char may hold, hence the cast first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test must come first: for "o" against ".o" the subtraction 1 - 2 would wrap around.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The rules as a user would state them.
class Model {
public:
    Model(Tree tree, const CleaningOptions& options, std::string root)
        : m_tree(std::move(tree)), m_options(options), m_root(std::move(root))
    {
    }

    // Applies the rules to one folder and, through recursion, to the ordinary folders below it.
    // Children returns a copy, so entries can be erased from m_tree during the loop.
    void Walk(const std::string& folder)
    {
        for (const auto& [path, node] : Children(folder)) {
            if (node == Node::Folder && IsBuildOutput(Name(path))) {
                Purge(path);
                // With this option the build folder itself stays and gets no line, but Purge has
                // still removed the emptied folders inside it.
                if (m_options.m_bKeepEmptyFolders) continue;
                // The line is recorded whether or not the folder can go: if "Debug" holds a folder
                // link, the link stays, RemoveIfEmpty keeps "Debug", and the line is there all the
                // same.
                m_lines.push_back(Removing(m_root + "/" + path));
                RemoveIfEmpty(path);
            } else if (node == Node::Folder) {
                Walk(path);
            } else if (node != Node::FolderLink && IsSelected(Name(path))) {
                m_lines.push_back(Deleting(m_root + "/" + path));
                m_tree.erase(path);
            }
        }
    }

    const std::vector<std::string>& Lines() const { return m_lines; }

    std::vector<std::string> Left() const
    {
        std::vector<std::string> left;
        for (const auto& [path, node] : m_tree) left.push_back(node == Node::Folder ? path + "/" : path);
        // The added slash changes the order, so the map's own order is not enough: "Debug" sorts
        // before "Debug.bak", but "Debug/" sorts after it, since '.' is less than '/'.
        std::sort(left.begin(), left.end());
        return left;
    }

private:
    // Empties a build folder without asking IsSelected, so even "notes.txt" goes. Subfolders are
    // purged before they are tested for emptiness and add no line of their own; a folder link
    // keeps each folder above it in place.
    void Purge(const std::string& folder)
    {
        for (const auto& [path, node] : Children(folder)) {
            if (node == Node::Folder) {
                Purge(path);
                RemoveIfEmpty(path);
            } else if (node != Node::FolderLink) {
                m_lines.push_back(Deleting(m_root + "/" + path));
                m_tree.erase(path);
            }
        }
    }

    bool IsSelected(const std::string& name) const
    {
        const std::string lower = Lower(name);
        auto any = [&](std::initializer_list<const char*> ends) {
            return std::any_of(ends.begin(), ends.end(), [&](const char* end) { return EndsWith(lower, end); });
        };
        // Only the end of the lowered name counts: "B.OBJ" and the bare ".ncb" match,
        // "file.obj.bak" and "ab.o1" do not.
        return (m_options.m_bCompilingFiles && any({".bsc", ".idb", ".sbr"})) ||
               (m_options.m_bDebuggingFiles && any({".pch", ".pdb"})) ||
               (m_options.m_bLinkingFiles && any({".ilk", ".map"})) ||
               (m_options.m_bOutputFiles && any({".exe", ".dll", ".ocx", ".lib"})) ||
               (m_options.m_bIntermediateFiles && any({".aps", ".ncb", ".obj", ".opt", ".plg", ".o"})) ||
               (m_options.m_bOtherFiles && any({".scc"}));
    }

    bool IsBuildOutput(const std::string& name) const
    {
        const std::string lower = Lower(name);
        return (m_options.m_bCleanRelease && lower == "release") || (m_options.m_bCleanDebug && lower == "debug");
    }

    // Without a slash rfind gives npos, and npos + 1 is 0, so a top-level path comes back whole.
    static std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    std::vector<std::pair<std::string, Node>> Children(const std::string& folder) const
    {
        const std::string prefix = folder.empty() ? "" : folder + "/";
        std::vector<std::pair<std::string, Node>> children;
        // Keeps direct children only. For "Debug" the prefix is "Debug/": "Debug/x.o" passes,
        // "Debug/lib/x.o" has a further slash, and "Debug2/x.o" lacks the prefix.
        for (const auto& [path, node] : m_tree)
            if (path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos)
                children.emplace_back(path, node);
        return children;
    }

    void RemoveIfEmpty(const std::string& folder)
    {
        if (Children(folder).empty()) m_tree.erase(folder);
    }

    Tree m_tree;
    CleaningOptions m_options;
    std::string m_root;
    std::vector<std::string> m_lines;
};

void Build(const Tree& tree, const TempTree& disk, const TempTree& outside)
{
    for (const auto& [path, node] : tree) {
        switch (node) {
        case Node::File: disk.file(path); break;
        case Node::Folder: disk.folder(path); break;
        // The links point out of the cleaned tree to names the rules would select, so an engine
        // that followed one would change the listing of the outside tree. "missing" is never
        // created.
        case Node::FileLink: disk.link(path, outside.path("target.obj")); break;
        case Node::FolderLink: disk.link(path, outside.path("Debug")); break;
        case Node::DanglingLink: disk.link(path, outside.path("missing")); break;
        }
    }
}

CleaningOptions RandomOptions(std::mt19937& random)
{
    CleaningOptions options;
    for (BOOL* flag : {&options.m_bCleanDebug, &options.m_bKeepEmptyFolders, &options.m_bCleanRelease,
                       &options.m_bIntermediateFiles, &options.m_bDebuggingFiles, &options.m_bCompilingFiles,
                       &options.m_bLinkingFiles, &options.m_bOutputFiles, &options.m_bOtherFiles})
        *flag = random() % 4 != 0;  // mostly on, as users leave them
    return options;
}

}  // namespace

TEST(WalkModelTest, TheEngineAgreesWithTheModelOnRandomTrees)
{
    std::size_t entries = 0, lines = 0, removals = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The standard fixes this generator's sequence, and the draws use % instead of a library
        // distribution, so a seed reported in a failure gives the same tree again.
        std::mt19937 random(seed);
        Tree shape;
        Grow(shape, random, "", 0);
        const CleaningOptions options = RandomOptions(random);

        TempTree disk, outside;
        outside.file("target.obj", "target");
        outside.file("Debug/inside.obj", "inside");
        Build(shape, disk, outside);

        TestRun run(disk.root());
        run.options = options;
        // Must follow the assignment of options, which would overwrite the directory. The model
        // gets the root as a separate argument.
        run.options.m_strDirectory = disk.root().c_str();
        ASSERT_TRUE(run.Start());
        EXPECT_TRUE(run.host.messages.empty());

        Model model(shape, options, disk.root());
        model.Walk("");
        // Sorting both sides leaves order out of this comparison; the unsorted lines go to
        // ExpectSubtreeBlocks.
        EXPECT_EQ(Sorted(run.Lines()), Sorted(model.Lines()));
        EXPECT_EQ(disk.listing(), model.Left());
        ExpectSubtreeBlocks(run.Lines());
        entries += shape.size();
        lines += run.Lines().size();
        // rfind with position 0 is a prefix test, and its result adds 0 or 1.
        for (const std::string& line : run.Lines()) removals += line.rfind("Removing", 0) == 0;
        EXPECT_EQ(outside.listing(), (std::vector<std::string>{"Debug/", "Debug/inside.obj", "target.obj"}));
        if (HasFailure()) break;  // one seed's differences are enough to read
    }
    // The trees are worth comparing: big enough, with folders removed.
    EXPECT_GT(entries, 2000u);
    EXPECT_GT(lines, 1000u);
    EXPECT_GT(removals, 20u);
}
