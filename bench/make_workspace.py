#!/usr/bin/env python3
"""Builds a synthetic Visual Studio workspace for the cleaning benchmark.

The tree is the same for the same seed and size: sources that must stay,
by-products of every category in any letter case scattered among them,
Debug and Release output folders (any case) with nested subfolders, and
near misses that must survive (x.obj.bak, foo.oo, Releases, Debug2,
a.sccx...). A few symbolic links sit in ordinary folders: links to files
and dangling links with by-product names (the link goes, its target stays)
and links to folders (never followed, never removed). Files are empty.

Besides the tree it writes the list of entries that a default cleaning
must leave behind, worked out here from the generator's own knowledge of
what it made, so the cleaners are checked against an independent answer.

With --huge N, N of the entries' folders are huge ones, each holding
--huge-size entries directly (by default 25,000): by turns a Debug folder,
which goes whole, and an ordinary folder with by-products among sources.
The rest of the tree is as without, only smaller.

usage: make_workspace.py [--seed N] [--entries N] [--huge N [--huge-size N]] TREE EXPECTED_LIST
"""

import argparse
import os
import random
import sys

BY_PRODUCT_EXTENSIONS = [
    ".bsc", ".idb", ".sbr",                  # compiling
    ".pch", ".pdb",                          # debugging
    ".ilk", ".map",                          # linking
    ".exe", ".dll", ".ocx", ".lib",          # output
    ".aps", ".ncb", ".obj", ".opt", ".plg",  # intermediate, with ".o"
    ".o",
    ".scc",                                  # other
]
SOURCE_EXTENSIONS = [".cpp", ".c", ".h", ".hpp", ".rc", ".def", ".idl", ".txt",
                     ".dsp", ".dsw", ".ico", ".bmp", ".rc2", ".cxx", ".inl"]
# Names that look like by-products, or like output folders, and are not.
NEAR_MISS_FILES = ["x.obj.bak", "foo.oo", "a.sccx", "main.ob", "main.o1", "main.co",
                   "foo_ncb", "app.exe.manifest", "notes.map.txt", "lib.dll.old",
                   "o", "xo", "Debug", "Release", "readme.pdb_", "core.O2",
                   "DEBUG.TXT", "obj", "exe", "pdb.h"]
EDGE_BY_PRODUCTS = [".ncb", ".o", "a.o", "A.O", "archive.tar.lib", "PROJECT.NCB",
                    "Project.Ncb", "x.y.OBJ", "..o", "setup.EXE"]
NEAR_MISS_FOLDERS = ["Releases", "Debug2", "OldRelease", "Debug.bak", "release_notes",
                     "xDebug", "Release-x64", "debugger", "lib.obj", "out.exe"]
STEMS = ["main", "app", "view", "doc", "frame", "util", "parser", "lexer", "render",
         "io", "net", "stdafx", "resource", "dialog", "about", "config", "hash",
         "list", "tree", "map", "cache", "log", "timer", "thread", "gdi", "paint"]


def random_case(rng, text):
    """Leaves most names as written, the rest in upper, lower or mixed case."""
    choice = rng.random()
    if choice < 0.55:
        return text
    if choice < 0.7:
        return text.upper()
    if choice < 0.8:
        return text.lower()
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


def is_by_product(name):
    lower = name.lower()
    return any(lower.endswith(extension) for extension in BY_PRODUCT_EXTENSIONS)


def is_build_folder(name):
    return name.lower() in ("debug", "release")


class Workspace:
    def __init__(self, root, rng):
        self.root = root
        self.rng = rng
        self.entries = 0
        self.survivors = []  # relative paths, "d " or "f " or "l " first

    def _record(self, relative, kind, stays):
        self.entries += 1
        if stays:
            self.survivors.append(kind + " " + relative)

    def folder(self, relative, stays):
        os.mkdir(os.path.join(self.root, relative))
        self._record(relative, "d", stays)

    def file(self, relative, stays):
        fd = os.open(os.path.join(self.root, relative), os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644)
        os.close(fd)
        self._record(relative, "f", stays)

    def link(self, relative, target, stays):
        os.symlink(target, os.path.join(self.root, relative))
        self._record(relative, "l", stays)

    def unique(self, parent, name, taken):
        """`name`, or a variant of it that no entry of `parent` has yet, in any case."""
        candidate = name
        n = 1
        while candidate.lower() in taken:
            stem, dot, extension = name.partition(".")
            candidate = "%s_%d%s%s" % (stem, n, dot, extension)
            n += 1
        taken.add(candidate.lower())
        return os.path.join(parent, candidate) if parent else candidate


def source_name(rng):
    return rng.choice(STEMS) + str(rng.randrange(1000)) + rng.choice(SOURCE_EXTENSIONS)


def by_product_name(rng):
    return random_case(rng, rng.choice(STEMS) + str(rng.randrange(1000)) + rng.choice(BY_PRODUCT_EXTENSIONS))


def fill_output_folder(ws, relative, depth, rng):
    """A Debug or Release folder: everything inside goes, whatever its name."""
    taken = set()
    for _ in range(rng.randrange(20, 60)):
        kind = rng.random()
        if kind < 0.6:
            name = by_product_name(rng)
        elif kind < 0.85:
            name = source_name(rng)
        else:
            name = rng.choice(NEAR_MISS_FILES + EDGE_BY_PRODUCTS)
        ws.file(ws.unique(relative, name, taken), stays=False)
    if depth < 3:
        for _ in range(rng.randrange(0, 3)):
            name = rng.choice(["obj", "intermediate", "x86", "Release", "debug", "res", "tmp"])
            sub = ws.unique(relative, random_case(rng, name), taken)
            ws.folder(sub, stays=False)
            fill_output_folder(ws, sub, depth + 1, rng)


def fill_source_folder(ws, relative, depth, rng):
    """An ordinary folder: walked, by-products deleted, the rest stays."""
    taken = set()
    for _ in range(rng.randrange(25, 70)):
        name = source_name(rng)
        ws.file(ws.unique(relative, name, taken), stays=True)
    for _ in range(rng.randrange(5, 25)):
        path = ws.unique(relative, by_product_name(rng), taken)
        ws.file(path, stays=False)
    for _ in range(rng.randrange(1, 5)):
        name = rng.choice(NEAR_MISS_FILES)
        ws.file(ws.unique(relative, name, taken), stays=True)
    if rng.random() < 0.3:
        name = rng.choice(EDGE_BY_PRODUCTS)
        path = ws.unique(relative, name, taken)
        ws.file(path, stays=not is_by_product(os.path.basename(path)))
    if rng.random() < 0.15:
        add_links(ws, relative, taken, rng)
    if depth < 4:
        for _ in range(rng.randrange(0, 3) if depth > 1 else rng.randrange(1, 4)):
            sub = ws.unique(relative, rng.choice(["sub", "impl", "win32", "common", "test"]), taken)
            ws.folder(sub, stays=True)
            fill_source_folder(ws, sub, depth + 1, rng)
    if rng.random() < 0.25:
        name = random_case(rng, rng.choice(["Debug", "Release"]))
        if name.lower() not in taken:
            sub = ws.unique(relative, name, taken)
            ws.folder(sub, stays=False)
            fill_output_folder(ws, sub, 0, rng)
    if rng.random() < 0.2:
        sub = ws.unique(relative, rng.choice(NEAR_MISS_FOLDERS), taken)
        ws.folder(sub, stays=True)
        fill_source_folder(ws, sub, max(depth + 1, 3), rng)


def add_links(ws, relative, taken, rng):
    """Links in an ordinary folder; the targets lie inside the tree."""
    up = "../" * (relative.count(os.sep) + 1)
    # A link to a file or a dangling one is a file: by-product names go.
    path = ws.unique(relative, random_case(rng, "shortcut.exe"), taken)
    ws.link(path, up + "README.txt", stays=False)
    path = ws.unique(relative, random_case(rng, "gone.obj"), taken)
    ws.link(path, "no-such-file", stays=False)
    path = ws.unique(relative, "kept-link.cpp", taken)
    ws.link(path, up + "README.txt", stays=True)
    # A link to a folder is never followed or removed, whatever its name.
    for name in ("linked.lib", random_case(rng, "Debug"), "Release"):
        if name.lower() in taken:
            continue
        path = ws.unique(relative, name, taken)
        ws.link(path, up + "Common", stays=True)


def make_project(ws, relative, rng):
    ws.folder(relative, stays=True)
    taken = set()
    stem = os.path.basename(relative)
    for extension in (".dsp", ".dsw", ".rc", ".h", ".cpp"):
        ws.file(ws.unique(relative, stem + extension, taken), stays=True)
    for extension in (".ncb", ".opt", ".plg", ".aps", ".scc", ".bsc"):
        ws.file(ws.unique(relative, random_case(rng, stem + extension), taken), stays=False)
    for folder in ("src", "res", "include"):
        sub = ws.unique(relative, folder, taken)
        ws.folder(sub, stays=True)
        fill_source_folder(ws, sub, 1, rng)
    for name in ("Debug", "Release"):
        sub = ws.unique(relative, random_case(rng, name), taken)
        ws.folder(sub, stays=False)
        fill_output_folder(ws, sub, 0, rng)
    if rng.random() < 0.3:
        sub = ws.unique(relative, rng.choice(NEAR_MISS_FOLDERS), taken)
        ws.folder(sub, stays=True)
        fill_source_folder(ws, sub, 2, rng)


def make_huge_folder(ws, relative, size, rng):
    """`size` entries in one folder: a build output folder at odd places."""
    taken = set()
    for _ in range(size):
        if is_build_folder(os.path.basename(relative)):
            name = by_product_name(rng) if rng.random() < 0.7 else source_name(rng)
            ws.file(ws.unique(relative, name, taken), stays=False)
        else:
            name = by_product_name(rng) if rng.random() < 0.6 else source_name(rng)
            ws.file(ws.unique(relative, name, taken), stays=not is_by_product(name))


def make_workspace(root, seed, target_entries, huge=0, huge_size=25000):
    rng = random.Random(seed)
    os.mkdir(root)
    ws = Workspace(root, rng)
    ws.file("README.txt", stays=True)
    ws.folder("Common", stays=True)
    ws.file(os.path.join("Common", "shared.h"), stays=True)
    for n in range(huge):
        ws.folder("Huge%02d" % n, stays=True)
        folder = os.path.join("Huge%02d" % n, "Debug" if n % 2 == 0 else "generated")
        ws.folder(folder, stays=n % 2 == 1)
        make_huge_folder(ws, folder, huge_size, rng)
    group = 0
    while ws.entries < target_entries:
        group_path = "Group%02d" % group
        ws.folder(group_path, stays=True)
        for project in range(25):
            if ws.entries >= target_entries:
                break
            make_project(ws, os.path.join(group_path, "Project%03d" % project), rng)
        group += 1
    return ws


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--entries", type=int, default=300000)
    parser.add_argument("--huge", type=int, default=0)
    parser.add_argument("--huge-size", type=int, default=25000)
    parser.add_argument("tree")
    parser.add_argument("expected")
    args = parser.parse_args()
    if os.path.lexists(args.tree):
        sys.exit("make_workspace.py: %s exists already" % args.tree)
    ws = make_workspace(args.tree, args.seed, args.entries, args.huge, args.huge_size)
    with open(args.expected, "w") as out:
        for line in sorted(ws.survivors):
            out.write(line + "\n")
    print("%d entries, %d to stay" % (ws.entries, len(ws.survivors)))


if __name__ == "__main__":
    main()
