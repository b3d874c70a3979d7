"""The installed completion of one shell (COMPLETION_SHELL: bash, zsh or
fish), run by that shell: it offers exactly the options of the program's
--help, the categories after --skip, nothing after an option that wants a
value, and folders for DIRECTORY. Skipped when the shell is not installed."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from packaging_support import CATEGORIES, help_options, option_names, run, run_tests, setting

SHELL = setting("COMPLETION_SHELL")
BUILD_DIR = setting("TARNWICK_BUILD_DIR")
HERE = os.path.dirname(os.path.abspath(__file__))
OPTIONS = help_options(setting("TARNWICK"))
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


class Installed:
    """A DESTDIR install of the build tree, for the shells to find."""

    def __init__(self):
        self.destdir = tempfile.TemporaryDirectory()
        run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"],
            env=dict(os.environ, DESTDIR=self.destdir.name))
        self.usr = os.path.join(self.destdir.name, "usr")

    def path(self, relative):
        return os.path.join(self.usr, relative)


def complete(installed, words, cwd):
    """What the shell offers for the command line `words` (the last one is
    the word being completed), sorted and without duplicates."""
    if SHELL == "bash":
        offered = complete_bash(installed, words, cwd)
    elif SHELL == "zsh":
        offered = complete_zsh(installed, " ".join(words), cwd)
    else:
        offered = complete_fish(installed, " ".join(words), cwd)
    return sorted(set(offered))


def complete_bash(installed, words, cwd):
    # bash splits at the = of "--log-file=PATH" (COMP_WORDBREAKS): the
    # function sees "--log-file" "=" "PATH", as it would when typing.
    split = []
    for word in words:
        if re.match(r"--[a-z-]+=", word):
            name, value = word.split("=", 1)
            split += [name, "=", value]
        else:
            split.append(word)
    script = r'''
        source "$1"; shift
        function=$(complete -p tarnwick | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
        [ -n "$function" ] || { echo "no completion function for tarnwick" >&2; exit 3; }
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        "$function" tarnwick "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf '%s\n' "${COMPREPLY[@]}"
    '''
    path = installed.path("share/bash-completion/completions/tarnwick")
    out = run(["bash", "--norc", "--noprofile", "-c", script, "bash", path] + split, cwd=cwd).stdout
    return [line for line in out.splitlines() if line]


def complete_zsh(installed, line, cwd):
    # zsh finds _tarnwick on its fpath as compinit autoloads it; a tab
    # typed in a zsh on a pseudo-terminal, the matches caught as added.
    capture = os.path.join(HERE, "zsh_capture.zsh")
    fpath = installed.path("share/zsh/site-functions")
    out = run(["zsh", "-f", capture, fpath, line], cwd=cwd, timeout=60).stdout
    return [line for line in out.splitlines() if line]


def complete_fish(installed, line, cwd):
    # fish looks in fish/vendor_completions.d of each XDG data folder, for
    # a command it finds on PATH; a home of its own keeps the user's
    # configuration out.
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_DATA_DIRS=installed.path("share"),
                   PATH=installed.path("bin") + ":" + os.environ["PATH"])
        out = run(["fish", "-c", "complete -C " + quote_fish(line)], cwd=cwd, env=env, timeout=60).stdout
    return [line.split("\t", 1)[0] for line in out.splitlines() if line]


def quote_fish(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


class CompletionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.installed = Installed()
        # A project tree: folders to offer for DIRECTORY, files not to.
        cls.tree = tempfile.TemporaryDirectory()
        for folder in ["src", "src2"]:
            os.mkdir(os.path.join(cls.tree.name, folder))
        for name in ["srcfile.obj", "notes.txt"]:
            open(os.path.join(cls.tree.name, name), "w").close()

    @classmethod
    def tearDownClass(cls):
        cls.installed.destdir.cleanup()
        cls.tree.cleanup()

    def complete(self, *words):
        return complete(self.installed, list(words), self.tree.name)

    def folders(self, offered):
        return [name.rstrip("/") for name in offered]

    def test_a_dash_offers_exactly_the_options_of_the_help(self):
        self.assertEqual(self.complete("tarnwick", "-"), option_names(OPTIONS))

    def test_the_start_of_a_long_option_completes_it(self):
        self.assertEqual(self.complete("tarnwick", "--sk"), ["--skip"])
        self.assertEqual(self.complete("tarnwick", "--json", "--dry"), ["--dry-run"])
        for name in option_names(OPTIONS):
            if name.startswith("--"):
                with self.subTest(name=name):
                    self.assertIn(name, self.complete("tarnwick", name[:-1]))

    def test_skip_offers_the_six_categories(self):
        self.assertEqual(self.complete("tarnwick", "--skip", ""), sorted(CATEGORIES))
        self.assertEqual(self.complete("tarnwick", "-n", "--skip", "o"), ["other", "output"])
        # --skip=CATEGORY (fish offers the whole word, the others its value)
        offered = [name.split("=", 1)[-1] for name in self.complete("tarnwick", "--skip=o")]
        self.assertEqual(offered, ["other", "output"])

    def test_an_option_that_wants_a_value_gets_no_option_or_folder(self):
        for option in OPTIONS:
            if option.argument and not option.optional and "--skip" not in option.names:
                for name in option.names:
                    with self.subTest(name=name):
                        offered = self.complete("tarnwick", name, "")
                        self.assertEqual([w for w in offered if w.startswith("-") or "src" in w], [])

    def test_directory_is_completed_with_folders_only(self):
        self.assertEqual(self.folders(self.complete("tarnwick", "sr")), ["src", "src2"])
        self.assertEqual(self.folders(self.complete("tarnwick", "--json", "--skip", "output", "sr")),
                         ["src", "src2"])

    def test_each_directory_is_completed_with_folders(self):
        self.assertEqual(self.folders(self.complete("tarnwick", "src", "sr")), ["src", "src2"])
        self.assertEqual(self.folders(self.complete("tarnwick", "-n", "src", "src2", "sr")), ["src", "src2"])

    def test_the_log_file_path_after_its_equals_sign_is_any_file(self):
        offered = [name.split("=", 1)[-1].rstrip("/") for name in self.complete("tarnwick", "--log-file=sr")]
        self.assertIn("srcfile.obj", offered)

    @unittest.skipUnless(SHELL == "bash", "bash only")
    def test_after_a_double_dash_a_folder_may_begin_with_a_dash(self):
        with tempfile.TemporaryDirectory() as tree:
            os.mkdir(os.path.join(tree, "-dashed"))
            open(os.path.join(tree, "-file.obj"), "w").close()
            offered = complete(self.installed, ["tarnwick", "--", "-"], tree)
        self.assertEqual(self.folders(offered), ["-dashed"])

    @unittest.skipUnless(SHELL == "bash" and os.path.exists(BASH_COMPLETION), "bash with bash-completion only")
    def test_bash_completion_loads_it_from_the_installed_tree(self):
        # bash-completion looks for a command's completion in
        # bash-completion/completions of each XDG data folder.
        script = "source %s; __load_completion tarnwick && complete -p tarnwick" % BASH_COMPLETION
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home, XDG_DATA_DIRS=self.installed.path("share"))
            for variable in ["BASH_COMPLETION_USER_DIR", "XDG_DATA_HOME"]:
                env.pop(variable, None)
            out = run(["bash", "--norc", "--noprofile", "-c", script], env=env).stdout
        self.assertRegex(out, r"^complete .*-F \S+ tarnwick\n$")


if __name__ == "__main__":
    run_tests(None if shutil.which(SHELL) else SHELL + " is not installed")
