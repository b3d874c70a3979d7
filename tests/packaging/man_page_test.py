"""The manual page as built: groff and man render it without a warning, its
OPTIONS section lists exactly the options of the program's --help, each
with the same argument, and it names no option the program lacks."""

import os
import re
import shutil
import subprocess
import unittest

from packaging_support import help_options, option_names, parse_help, run, run_tests, setting

PAGE = os.path.join(setting("TARNWICK_BUILD_DIR"), "tarnwick.1")
OPTIONS = help_options(setting("TARNWICK"))


def roff_arguments(text):
    """The arguments of a macro line: words, or "quoted" strings."""
    return [match.group(1) if match.group(1) is not None else match.group(2)
            for match in re.finditer(r'"([^"]*)"|(\S+)', text)]


def roff_to_text(text):
    text = re.sub(r"\\f[BIRP]|\\f\(..|\\f\[[^]]*\]", "", text)
    return text.replace("\\-", "-").replace("\\&", "").replace("\\c", "").replace("\\e", "\\")


def tag_text(line):
    """A .TP tag as it reads: .BR/.BI/... alternate fonts with nothing
    between their arguments; .B and .I join them with spaces."""
    if not line.startswith("."):
        return roff_to_text(line)
    macro, _, rest = line[1:].partition(" ")
    arguments = roff_arguments(rest)
    joiner = " " if macro in ("B", "I") else ""
    return roff_to_text(joiner.join(arguments))


def option_tags(source):
    """The tags of the .TP/.TQ paragraphs in the OPTIONS section."""
    lines = source.splitlines()
    start = lines.index(".SH OPTIONS")
    tags = []
    for index in range(start + 1, len(lines)):
        if lines[index].startswith(".SH"):
            break
        if lines[index] in (".TP", ".TQ") or lines[index].startswith(".TP "):
            tags.append(tag_text(lines[index + 1]))
    return tags


def arguments_by_name(options):
    return {name: (option.argument, option.optional) for option in options for name in option.names}


class ManPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(PAGE) as page:
            cls.source = page.read()

    def test_groff_renders_it_without_a_warning(self):
        result = subprocess.run(["groff", "-ww", "-z", "-man", PAGE], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    @unittest.skipUnless(shutil.which("man"), "man is not installed")
    def test_man_shows_it_without_a_warning(self):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        result = subprocess.run(["man", "--warnings", "-l", PAGE], capture_output=True, text=True, env=env)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("tarnwick - remove the build by-products", result.stdout)

    def test_its_options_are_the_options_of_the_help_with_their_arguments(self):
        tags = "\n".join("  " + tag + "  " for tag in option_tags(self.source))
        page = arguments_by_name(parse_help(tags))
        self.assertEqual(sorted(page), option_names(OPTIONS))
        self.assertEqual(page, arguments_by_name(OPTIONS))

    def test_it_names_no_option_the_program_lacks(self):
        text = run(["groff", "-man", "-Tascii", "-rHY=0", "-P-cbu", PAGE]).stdout
        known = set(option_names(OPTIONS))
        named = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*[a-z]|-[A-Za-z])(?![\w])", text))
        # A long option shortened as getopt_long takes it, to a prefix of
        # no other option, names that option.
        def option_named(word):
            if word in known or not word.startswith("--"):
                return word
            whole = [name for name in known if name.startswith(word)]
            return whole[0] if len(whole) == 1 else word
        self.assertEqual(sorted({option_named(word) for word in named} - known), [])
        # Every option of the help is in the page's text as well.
        self.assertEqual(sorted(known - named), [])


if __name__ == "__main__":
    run_tests()
