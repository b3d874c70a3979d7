"""The Windows installer, installed, upgraded and uninstalled under Wine in
a prefix of its own: the package cmake/TarnwickMsi.cmake makes of the
Windows build, and one of a lower version made the same way to upgrade
from. msiexec runs silently (/qn), as an administrator's script would."""

import glob
import os
import subprocess
import tempfile
import unittest

from packaging_support import project_version, run, run_tests, setting

BUILD_DIR = setting("TARNWICK_BUILD_DIR")
SOURCE_DIR = setting("TARNWICK_SOURCE_DIR")
VERSION = project_version(BUILD_DIR)
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
INSTALLED = ["LICENSE.txt", "README.txt", "Tarnwick.exe", "tarnwick-cli.exe"]


def lower_version(version):
    """A version below the given one: 1.3.0.1 gives 1.2.0.1, 2.0.0.0 1.0.0.0."""
    parts = [int(part) for part in version.split(".")]
    if parts[1] > 0:
        parts[1] -= 1
    else:
        parts[0] -= 1
    return ".".join(str(part) for part in parts)


def make_msi(version, into):
    output = os.path.join(into, "tarnwick-%s-win32.msi" % version)
    run(["cmake", "-DBUILD_DIR=" + BUILD_DIR, "-DVERSION=" + version, "-DOUTPUT=" + output,
         "-P", os.path.join(SOURCE_DIR, "cmake/TarnwickMsi.cmake")])
    return output


def product_code(msi):
    for line in run(["msiinfo", "export", msi, "Property"]).stdout.splitlines():
        name, _, value = line.partition("\t")
        if name == "ProductCode":
            return value
    raise AssertionError("no ProductCode in " + msi)


class MsiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.TemporaryDirectory()
        cls.msi = make_msi(VERSION, cls.workdir.name)
        cls.older_msi = make_msi(lower_version(VERSION), cls.workdir.name)

    @classmethod
    def tearDownClass(cls):
        cls.workdir.cleanup()

    def setUp(self):
        # A prefix of its own for each case: under Wine an uninstall leaves
        # the separator of its PATH entry behind (below).
        prefix = tempfile.mkdtemp(dir=self.workdir.name)
        self.env = dict(os.environ, WINEPREFIX=os.path.join(prefix, "prefix"), WINEDEBUG="-all",
                        LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDLLOVERRIDES="mscoree,mshtml=")
        run([os.path.join(SOURCE_DIR, "tools/wine-prefix.sh")], env=self.env, stdin=subprocess.DEVNULL)
        self.drive_c = os.path.join(self.env["WINEPREFIX"], "drive_c")
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=self.env, capture_output=True)

    def wine(self, *args, check=True):
        # Bytes, decoded by hand: the lines a console program writes end in
        # CR LF, which text mode would turn into LF.
        result = subprocess.run(["wine"] + list(args), env=self.env, stdin=subprocess.DEVNULL, capture_output=True)
        result.stdout = result.stdout.decode(errors="replace")
        result.stderr = result.stderr.decode(errors="replace")
        if check and result.returncode != 0:
            raise AssertionError("wine %s exited with %d\n%s%s"
                                 % (" ".join(args), result.returncode, result.stdout, result.stderr))
        return result

    def msiexec(self, action, msi):
        # msiexec returns once the package is installed or removed.
        self.wine("msiexec", action, msi, "/qn")

    def program_files(self):
        """%ProgramFiles% as a 32-bit program sees it: as Windows names it, and
        as a Linux path."""
        folder = self.wine(r"C:\windows\syswow64\cmd.exe", "/c", "echo %ProgramFiles%").stdout.strip()
        return folder, run(["winepath", "-u", folder], env=self.env).stdout.strip()

    def system_path(self):
        query = self.wine("reg", "query", ENVIRONMENT_KEY, "/v", "PATH").stdout
        line = next(line for line in query.splitlines() if line.strip().startswith("PATH"))
        return line.split("REG_EXPAND_SZ", 1)[1].strip()

    def our_path_entries(self):
        return [entry for entry in self.system_path().split(";") if "tarnwick" in entry.lower()]

    def installed_version(self, msi):
        """The DisplayVersion Windows lists the package under, or None."""
        query = self.wine("reg", "query", UNINSTALL_KEY + "\\" + product_code(msi), "/v", "DisplayVersion",
                          check=False)
        if query.returncode != 0:
            return None
        return query.stdout.split("REG_SZ", 1)[1].strip()

    def shortcuts(self):
        """Every shortcut in the prefix that leads to Tarnwick.exe."""
        found = []
        for link in glob.glob(os.path.join(self.drive_c, "**", "*.lnk"), recursive=True):
            with open(link, "rb") as data:
                if b"Tarnwick.exe" in data.read():
                    found.append(link)
        return found

    def listing(self):
        """Every file and folder of drive C:, but the folder where msiexec
        keeps the packages it installed, made on its first use, when empty."""
        every = []
        for folder, subfolders, files in os.walk(self.drive_c):
            for name in subfolders + files:
                every.append(os.path.relpath(os.path.join(folder, name), self.drive_c))
        installer = os.path.join(self.drive_c, "windows", "Installer")
        if os.path.isdir(installer) and not os.listdir(installer):
            every.remove(os.path.join("windows", "Installer"))
        return sorted(every)

    def check_installed(self, msi, version, by_name=True):
        windows_folder, folder = self.program_files()
        windows_folder += "\\Tarnwick\\"
        folder = os.path.join(folder, "Tarnwick")
        self.assertEqual(sorted(os.listdir(folder)), INSTALLED)
        with open(os.path.join(folder, "LICENSE.txt"), "rb") as licence:
            self.assertIn(b"MIT License", licence.read())
        expected = "tarnwick-cli %s\r\nLicense: MIT\r\n" % VERSION
        # From where it was put, and by name from a new console, which takes
        # PATH from the registry.
        self.assertEqual(self.wine(os.path.join(folder, "tarnwick-cli.exe"), "--version").stdout, expected)
        if by_name:
            self.assertEqual(self.wine("cmd", "/c", "tarnwick-cli --version").stdout, expected)
        self.assertEqual(self.our_path_entries(), [windows_folder])
        self.assertTrue(self.system_path().endswith(";" + windows_folder), self.system_path())
        (shortcut,) = self.shortcuts()
        self.assertTrue(shortcut.endswith("/Start Menu/Programs/Tarnwick.lnk"), shortcut)
        with open(shortcut, "rb") as data:
            self.assertIn((windows_folder + "Tarnwick.exe").encode(), data.read())
        # The registry value that stands as the shortcut's key.
        self.assertEqual(self.wine("reg", "query", r"HKLM\Software\Tarnwick", check=False).returncode, 0)
        self.assertEqual(self.installed_version(msi), version)

    def check_uninstalled(self, before):
        self.assertEqual(self.listing(), before)
        self.assertEqual(self.our_path_entries(), [])
        self.assertEqual(self.shortcuts(), [])
        self.assertEqual(self.wine("reg", "query", r"HKLM\Software\Tarnwick", check=False).returncode, 1)
        self.assertIsNone(self.installed_version(self.msi))
        self.assertIsNone(self.installed_version(self.older_msi))

    def test_installs_and_uninstalls_without_a_trace(self):
        before = self.listing()
        path_before = self.system_path()
        self.msiexec("/i", self.msi)
        self.check_installed(self.msi, VERSION)
        self.msiexec("/x", self.msi)
        self.check_uninstalled(before)
        # Wine takes our entry out of PATH but leaves its separator.
        self.assertEqual(self.system_path().rstrip(";"), path_before.rstrip(";"))

    def test_a_higher_version_replaces_a_lower_one(self):
        before = self.listing()
        self.msiexec("/i", self.older_msi)
        self.check_installed(self.older_msi, lower_version(VERSION))
        self.msiexec("/i", self.msi)
        # The upgrade removes the older version first, and under Wine that
        # leaves an empty entry in PATH (";;") before the new one, where
        # Wine's cmd ends its search: by name it is found on Windows only.
        self.check_installed(self.msi, VERSION, by_name=False)
        self.assertIsNone(self.installed_version(self.older_msi), "the older version is still installed")
        self.msiexec("/x", self.msi)
        self.check_uninstalled(before)

    def test_a_lower_version_does_not_replace_a_higher_one(self):
        before = self.listing()
        self.msiexec("/i", self.msi)
        refused = self.wine("msiexec", "/i", self.older_msi, "/qn", check=False)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIsNone(self.installed_version(self.older_msi))
        self.check_installed(self.msi, VERSION)
        self.msiexec("/x", self.msi)
        self.check_uninstalled(before)


if __name__ == "__main__":
    run_tests()
