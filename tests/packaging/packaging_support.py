"""What the packaging tests share: the option table as the built program's
--help shows it, running commands, and CTest's skip status."""

import os
import re
import subprocess
import sys
import unittest

# CTest counts a test that exits with this status as skipped
# (SKIP_RETURN_CODE in tests/packaging/CMakeLists.txt).
SKIP_STATUS = 77

CATEGORIES = ["compiling", "debugging", "linking", "output", "intermediate", "other"]

_NAME = re.compile(r"-{1,2}[A-Za-z0-9][A-Za-z0-9-]*")


class HelpOption:
    """One option of the help: its names and how it takes an argument."""

    def __init__(self, names, argument, optional):
        self.names = names        # ["-n", "--dry-run"]
        self.argument = argument  # "DURATION", "PATH" or None
        self.optional = optional  # --log-file[=PATH]

    def __repr__(self):
        return "HelpOption(%r, %r, %r)" % (self.names, self.argument, self.optional)


def parse_help(text):
    """The options listed in a help text.

    An option line begins with two spaces and a dash, its names and
    argument ("  -n, --dry-run  text", "  --older-than DURATION  text",
    "  --log-file[=PATH]  text") end at the first two spaces; the lines of
    its text that follow begin with more spaces."""
    options = []
    for line in text.splitlines():
        if not line.startswith("  -"):
            continue
        title = line[2:].split("  ", 1)[0].strip()
        # Names without an argument take the one of the name after them
        # ("-j, --jobs N"); a line may join options of different arguments
        # ("--git PATH, --git-timeout SECONDS").
        names = []
        for part in title.split(", "):
            match = _NAME.match(part)
            if not match:
                raise ValueError("cannot read the option line %r" % line)
            names.append(match.group(0))
            rest = part[match.end():]
            if rest.startswith("[="):
                options.append(HelpOption(names, rest[2:].rstrip("]"), True))
            elif rest.startswith((" ", "=")):
                options.append(HelpOption(names, rest[1:], False))
            elif rest:
                raise ValueError("cannot read the option line %r" % line)
            else:
                continue
            names = []
        if names:
            options.append(HelpOption(names, None, False))
    if not options:
        raise ValueError("no option lines in the help:\n" + text)
    return options


def help_options(tarnwick):
    """The options of the built program, read from its --help; tarnwick is
    its path, or a command that runs it (under Wine)."""
    command = list(tarnwick) if isinstance(tarnwick, (list, tuple)) else [tarnwick]
    result = subprocess.run(command + ["--help"], capture_output=True, text=True, check=True)
    return parse_help(result.stdout)


def option_names(options):
    return sorted(name for option in options for name in option.names)


def run(args, **kwargs):
    """Runs a command; its output as text, an exception if it fails."""
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    result = subprocess.run(args, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s exited with %d\nstdout:\n%s\nstderr:\n%s"
                             % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result


def setting(name):
    """A path that tests/packaging/CMakeLists.txt hands the test in its
    environment: TARNWICK (the built program), TARNWICK_BUILD_DIR,
    TARNWICK_SOURCE_DIR."""
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(name + " is not set: run the test through ctest")
    return value


def run_tests(skip_reason=None):
    """Runs the calling module's tests; exits with the skip status when all
    were skipped for want of a program."""
    if skip_reason:
        print("skipped: " + skip_reason)
        sys.exit(SKIP_STATUS)
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


# What an install (and the .tar.gz) puts under its prefix: nothing more,
# nothing less.
INSTALLED_FILES = [
    "bin/tarnwick",
    "share/bash-completion/completions/tarnwick",
    "share/doc/tarnwick/README.md",
    "share/doc/tarnwick/copyright",
    "share/fish/vendor_completions.d/tarnwick.fish",
    "share/man/man1/tarnwick.1.gz",
    "share/zsh/site-functions/_tarnwick",
]

# What the .deb puts under /usr: the README compressed, as Debian's policy
# wants documents, its Debian changelog and lintian's overrides.
DEB_FILES = sorted([path for path in INSTALLED_FILES if path != "share/doc/tarnwick/README.md"] + [
    "share/doc/tarnwick/README.md.gz",
    "share/doc/tarnwick/changelog.Debian.gz",
    "share/lintian/overrides/tarnwick",
])

# What tarnwick --version prints.
def version_output(version):
    return "tarnwick %s\nLicense: MIT\n" % version


def with_parents(paths):
    """The paths and every folder above them, as a sorted list."""
    every = set()
    for path in paths:
        parts = path.strip("/").split("/")
        for end in range(1, len(parts) + 1):
            every.add("/".join(parts[:end]))
    return sorted(every)


def listing(root):
    """Every file and folder below root, relative to it, sorted."""
    found = []
    for folder, subfolders, files in os.walk(root):
        for name in subfolders + files:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def project_version(build_dir):
    """The version in the top CMakeLists.txt's project(), as configured."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise RuntimeError("no CMAKE_PROJECT_VERSION in the cache")
