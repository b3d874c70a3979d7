"""`cmake --install` of the build tree into a DESTDIR: exactly the program,
its manual page, the three completions and the documents, with the modes
a package needs, wherever the prefix points."""

import gzip
import os
import stat
import subprocess
import tempfile
import unittest

from packaging_support import (INSTALLED_FILES, listing, project_version, run, run_tests, setting,
                               version_output, with_parents)

BUILD_DIR = setting("TARNWICK_BUILD_DIR")
SOURCE_DIR = setting("TARNWICK_SOURCE_DIR")


def install(destdir, prefix):
    env = dict(os.environ, DESTDIR=destdir)
    run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], env=env)
    return os.path.join(destdir, prefix.lstrip("/"))


class InstallTest(unittest.TestCase):
    def test_the_prefix_holds_exactly_the_installed_files(self):
        for prefix in ["/usr", "/usr/local", "/opt/tarnwick"]:
            with self.subTest(prefix=prefix), tempfile.TemporaryDirectory() as destdir:
                root = install(destdir, prefix)
                self.assertEqual(listing(destdir), with_parents(
                    [os.path.join(prefix, path) for path in INSTALLED_FILES]))
                # What was installed there runs from there.
                version = run([os.path.join(root, "bin/tarnwick"), "--version"]).stdout
                self.assertEqual(version, version_output(project_version(BUILD_DIR)))

    def test_the_program_is_executable_and_the_rest_is_plain_readable_data(self):
        with tempfile.TemporaryDirectory() as destdir:
            root = install(destdir, "/usr")
            for path in INSTALLED_FILES:
                mode = stat.S_IMODE(os.lstat(os.path.join(root, path)).st_mode)
                expected = 0o755 if path.startswith("bin/") else 0o644
                self.assertEqual(oct(mode), oct(expected), path)

    def test_the_documents_are_the_projects_own_with_its_licence(self):
        with tempfile.TemporaryDirectory() as destdir:
            root = install(destdir, "/usr")
            with open(os.path.join(SOURCE_DIR, "README.md"), "rb") as readme:
                with open(os.path.join(root, "share/doc/tarnwick/README.md"), "rb") as installed:
                    self.assertEqual(installed.read(), readme.read())
            # gzip -9n: no name and no time in it, so each build gives the same bytes.
            with open(os.path.join(root, "share/man/man1/tarnwick.1.gz"), "rb") as page:
                packed = page.read()
            self.assertEqual(packed[3], 0, "a name or another flag in the gzip header")
            self.assertEqual(packed[4:8], b"\0\0\0\0", "a time in the gzip header")
            self.assertEqual(packed[8], 2, "not compressed with -9")
            text = gzip.decompress(packed).decode()
            with open(os.path.join(BUILD_DIR, "tarnwick.1")) as page:
                self.assertEqual(text, page.read())
            self.assertNotIn("@", text, "a variable left unfilled in the manual page")
            with open(os.path.join(root, "share/doc/tarnwick/copyright")) as copyright_file:
                copyright_text = copyright_file.read()
            self.assertIn("License: Expat", copyright_text)
            self.assertIn("Copyright: 2026-2027 The Tarnwick developers", copyright_text)
            # The licence's text, word for word, in the Expat paragraph (where
            # a line of " ." separates its paragraphs).
            with open(os.path.join(SOURCE_DIR, "LICENSE")) as licence:
                grant = licence.read().split("\n\n", 2)[2].split()
            expat = copyright_text.rsplit("\nLicense: Expat\n", 1)[1].split()
            self.assertEqual([word for word in expat if word != "."], grant)
            title = next(line for line in text.splitlines() if line.startswith(".TH "))
            self.assertIn('"Tarnwick %s"' % project_version(BUILD_DIR), title)


if __name__ == "__main__":
    run_tests()
