"""The Windows .zip that CPack makes of the Windows build: in one folder,
Tarnwick.exe (a 32-bit window program), tarnwick-cli.exe (a 32-bit console
program), neither needing a DLL that Windows lacks, a README written for
Windows users and the licence, both as CR LF text."""

import glob
import os
import re
import struct
import tempfile
import unittest
import zipfile

from packaging_support import help_options, option_names, project_version, run, run_tests, setting

BUILD_DIR = setting("TARNWICK_BUILD_DIR")
SOURCE_DIR = setting("TARNWICK_SOURCE_DIR")
OBJDUMP = setting("TARNWICK_OBJDUMP")
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll", "advapi32.dll",
               "gdi32.dll", "comctl32.dll", "comdlg32.dll"}
IMAGE_FILE_MACHINE_I386 = 0x14C
SUBSYSTEM_WINDOWS_GUI, SUBSYSTEM_WINDOWS_CUI = 2, 3


def machine_and_subsystem(program):
    """From the PE headers: the machine and the subsystem."""
    (pe,) = struct.unpack_from("<I", program, 0x3C)
    if program[pe:pe + 4] != b"PE\0\0":
        raise AssertionError("no PE signature")
    (machine,) = struct.unpack_from("<H", program, pe + 4)
    (subsystem,) = struct.unpack_from("<H", program, pe + 24 + 68)
    return machine, subsystem


class ZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.TemporaryDirectory()
        run(["cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-G", "ZIP",
             "-B", cls.workdir.name])
        (cls.zip,) = glob.glob(os.path.join(cls.workdir.name, "*.zip"))
        cls.top = "tarnwick-%s-win32" % project_version(BUILD_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.workdir.cleanup()

    def read(self, name):
        with zipfile.ZipFile(self.zip) as archive:
            return archive.read(self.top + "/" + name)

    def test_it_holds_the_two_programs_the_readme_and_the_licence_in_one_folder(self):
        self.assertEqual(os.path.basename(self.zip), self.top + ".zip")
        with zipfile.ZipFile(self.zip) as archive:
            names = sorted(name.rstrip("/") for name in archive.namelist() if name.rstrip("/") != self.top)
        self.assertEqual(names, [self.top + "/" + name for name in ["LICENSE.txt", "README.txt", "Tarnwick.exe",
                                                           "tarnwick-cli.exe"]])

    def test_the_programs_are_32_bit_the_dialog_a_window_program_the_command_line_a_console_one(self):
        self.assertEqual(machine_and_subsystem(self.read("Tarnwick.exe")),
                         (IMAGE_FILE_MACHINE_I386, SUBSYSTEM_WINDOWS_GUI))
        self.assertEqual(machine_and_subsystem(self.read("tarnwick-cli.exe")),
                         (IMAGE_FILE_MACHINE_I386, SUBSYSTEM_WINDOWS_CUI))

    def test_the_programs_need_no_dll_that_windows_lacks(self):
        with zipfile.ZipFile(self.zip) as archive:
            archive.extractall(self.workdir.name)
        for name in ["Tarnwick.exe", "tarnwick-cli.exe"]:
            with self.subTest(program=name):
                headers = run([OBJDUMP, "-p", os.path.join(self.workdir.name, self.top, name)]).stdout
                dlls = {dll.lower() for dll in re.findall(r"DLL Name: (\S+)", headers)}
                self.assertTrue(dlls, "no imports read")
                self.assertEqual(sorted(dlls - SYSTEM_DLLS), [])

    def test_the_readme_and_the_licence_are_cr_lf_text(self):
        for name in ["README.txt", "LICENSE.txt"]:
            with self.subTest(name=name):
                text = self.read(name)
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line ends in a bare LF")
                self.assertNotIn(b"@", text, "a variable left unfilled")

    def test_the_licence_is_the_projects(self):
        with open(os.path.join(SOURCE_DIR, "LICENSE"), "rb") as licence:
            self.assertEqual(self.read("LICENSE.txt").replace(b"\r\n", b"\n"), licence.read())

    def test_the_readme_speaks_to_windows_users(self):
        text = self.read("README.txt").decode("ascii")
        self.assertTrue(text.startswith("Tarnwick %s for Windows\r\n" % project_version(BUILD_DIR)))
        for words in ["Tarnwick.exe", "tarnwick-cli.exe", "tarnwick-cli --dry-run --summary C:\\src\\game",
                      "Recycle Bin", "Restore the selected items", "git", "--include-tracked", "MIT licence"]:
            self.assertIn(words, text)
        # Not the developer README: no Markdown, no Linux build.
        for words in ["```", "./scripts/", "apt-get"]:
            self.assertNotIn(words, text)
        for line in text.split("\r\n"):
            self.assertLessEqual(len(line), 80, line)

    def test_the_readmes_options_are_the_programs(self):
        # Each option of tarnwick-cli's help has its line in the README.
        with zipfile.ZipFile(self.zip) as archive:
            archive.extractall(self.workdir.name)
        program = os.path.join(self.workdir.name, self.top, "tarnwick-cli.exe")
        wine_run = os.path.join(SOURCE_DIR, "tools/wine-run.sh")
        options = help_options([wine_run, program])
        text = self.read("README.txt").decode("ascii")
        for name in option_names(options):
            self.assertIn(name, text)


if __name__ == "__main__":
    run_tests()
