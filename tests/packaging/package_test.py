"""The packages CPack makes of the build tree: the .deb (its fields, its
Depends against the libraries the program really loads, its contents,
installing and purging it with dpkg in a root of its own, lintian) and the
.tar.gz."""

import glob
import gzip
import os
import re
import subprocess
import tarfile
import tempfile
import unittest

from packaging_support import (DEB_FILES, INSTALLED_FILES, listing, project_version, run, run_tests,
                               setting, version_output, with_parents)

BUILD_DIR = setting("TARNWICK_BUILD_DIR")
SOURCE_DIR = setting("TARNWICK_SOURCE_DIR")
VERSION = project_version(BUILD_DIR)
# The package's own revision of the upstream version.
DEB_VERSION = VERSION + "-1"


def cached_setting(name):
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].rstrip("\n")
    raise AssertionError("no %s in the cache" % name)


def make_package(generator, into):
    run(["cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-G", generator, "-B", into])
    pattern = {"DEB": "*.deb", "TGZ": "*.tar.gz"}[generator]
    made = glob.glob(os.path.join(into, pattern))
    if len(made) != 1:
        raise AssertionError("cpack -G %s made %r" % (generator, made))
    return made[0]


def parse_depends(field):
    """{"libc6": ">= 2.34", ...} from "libc6 (>= 2.34), libstdc++6 (>= 6)"."""
    depends = {}
    for item in field.split(","):
        match = re.fullmatch(r"\s*([a-z0-9][a-z0-9+.-]+)(?:\s*\(([<>=]+)\s*([^)]+)\))?\s*", item)
        if not match:
            raise AssertionError("cannot read %r in Depends: %s" % (item, field))
        depends[match.group(1)] = (match.group(2), match.group(3))
    return depends


def owners_of_needed_libraries(program):
    """The Debian packages holding the shared libraries the program names
    as NEEDED, as this machine's loader resolves them."""
    dynamic = run(["readelf", "-d", program]).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", program]).stdout, re.M))
    owners = set()
    for library in needed:
        path = resolved[library]
        # The Debian 12 database knows a library under /lib or /usr/lib.
        candidates = [path, os.path.realpath(path)]
        candidates += [c[len("/usr"):] if c.startswith("/usr/") else "/usr" + c for c in list(candidates)]
        for candidate in candidates:
            query = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
            if query.returncode == 0:
                owners.add(query.stdout.split(":", 1)[0])
                break
        else:
            raise AssertionError("no package holds %s (%s)" % (library, path))
    return owners


class DebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.TemporaryDirectory()
        cls.deb = make_package("DEB", cls.workdir.name)

    @classmethod
    def tearDownClass(cls):
        cls.workdir.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_its_fields_name_the_package_as_debian_wants(self):
        architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), "tarnwick_%s_%s.deb" % (DEB_VERSION, architecture))
        self.assertEqual(self.field("Package"), "tarnwick")
        self.assertEqual(self.field("Version"), DEB_VERSION)
        self.assertEqual(self.field("Architecture"), architecture)
        self.assertEqual(self.field("Section"), "utils")
        self.assertEqual(self.field("Priority"), "optional")
        self.assertEqual(self.field("Maintainer"), cached_setting("TARNWICK_PACKAGE_MAINTAINER"))
        self.assertRegex(self.field("Maintainer"), r"^[^<>@]+ <[^<>@ ]+@[^<>@ ]+>$")
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 1, "a summary and a longer description")
        self.assertLessEqual(len(description[0]), 80)
        for line in description[1:]:
            self.assertTrue(line.startswith(" ") and line.strip(), repr(line))
        self.assertNotEqual(description[1].strip(), description[0].strip())

    def test_depends_names_the_packages_of_the_libraries_the_program_loads(self):
        with tempfile.TemporaryDirectory() as unpacked:
            run(["dpkg-deb", "-x", self.deb, unpacked])
            program = os.path.join(unpacked, "usr/bin/tarnwick")
            depends = parse_depends(self.field("Depends"))
            self.assertEqual(sorted(depends), sorted(owners_of_needed_libraries(program)))
            for package, (relation, version) in depends.items():
                self.assertEqual(relation, ">=", package)

    def test_it_holds_exactly_the_installed_files_owned_by_root(self):
        entries = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        paths, modes = [], {}
        for entry in entries:
            mode, owner, _size, _date, _time, path = entry.split(None, 5)
            self.assertEqual(owner, "root/root", entry)
            path = path[len("./"):].rstrip("/")
            paths.append(path)
            modes[path] = mode
        expected = with_parents(["usr/" + path for path in DEB_FILES])
        self.assertEqual(sorted(paths), expected)
        files = {"usr/" + path for path in DEB_FILES}
        for path in expected:
            if path == "usr/bin/tarnwick":
                want = "-rwxr-xr-x"
            else:
                want = "-rw-r--r--" if path in files else "drwxr-xr-x"
            self.assertEqual(modes[path], want, path)
        sums = run(["dpkg-deb", "-I", self.deb, "md5sums"]).stdout.split()[1::2]
        self.assertEqual(sorted(sums), ["usr/" + path for path in DEB_FILES])

    def test_the_debian_changelog_names_this_version_and_the_maintainer(self):
        with tempfile.TemporaryDirectory() as unpacked:
            run(["dpkg-deb", "-x", self.deb, unpacked])
            with gzip.open(os.path.join(unpacked, "usr/share/doc/tarnwick/changelog.Debian.gz"), "rt") as changelog:
                text = changelog.read()
            with gzip.open(os.path.join(unpacked, "usr/share/doc/tarnwick/README.md.gz"), "rb") as readme:
                with open(os.path.join(SOURCE_DIR, "README.md"), "rb") as original:
                    self.assertEqual(readme.read(), original.read())
        self.assertTrue(text.startswith("tarnwick (%s) unstable; urgency=medium\n" % DEB_VERSION), text)
        self.assertIn("\n -- %s  " % self.field("Maintainer"), text)

    def test_lintian_says_nothing_that_is_not_overridden_with_its_reason(self):
        # Every tag, down to the pedantic ones: a new one fails here until it
        # is mended or its reason is given in packaging/lintian-overrides.
        result = subprocess.run(["lintian", "--pedantic", "--fail-on", "error,warning,info,pedantic", self.deb],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_dpkg_installs_it_with_its_depends_met_and_purges_it_without_a_trace(self):
        depends = parse_depends(self.field("Depends"))
        with tempfile.TemporaryDirectory() as root:
            database = os.path.join(root, "var/lib/dpkg")
            for folder in ["info", "updates", "triggers"]:
                os.makedirs(os.path.join(database, folder))
            # The status of this machine's packages that the .deb depends
            # on: dpkg then checks the Depends for real, versions and all.
            architecture = self.field("Architecture")
            status = run(["dpkg-query", "-s"] + [name + ":" + architecture for name in sorted(depends)]).stdout
            with open(os.path.join(database, "status"), "w") as out:
                out.write(status.rstrip("\n") + "\n\n")
            before = listing(root)
            dpkg = ["dpkg", "--root=" + root, "--log=/dev/null"]
            if os.geteuid() != 0:
                dpkg.append("--force-not-root")
            # dpkg wants ldconfig and start-stop-daemon on its PATH.
            env = dict(os.environ, PATH=os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin")
            run(dpkg + ["--install", self.deb], env=env)
            files = run(dpkg[:2] + ["--listfiles", "tarnwick"]).stdout.split()
            for path in DEB_FILES:
                self.assertIn("/usr/" + path, files)
            version = run([os.path.join(root, "usr/bin/tarnwick"), "--version"]).stdout
            self.assertEqual(version, version_output(VERSION))
            run(dpkg + ["--purge", "tarnwick"], env=env)
            left = [path for path in listing(root) if not path.startswith("var/lib/dpkg")]
            self.assertEqual(left, [p for p in before if not p.startswith("var/lib/dpkg")])
            query = subprocess.run(dpkg[:2] + ["--status", "tarnwick"], capture_output=True, text=True)
            self.assertNotIn("Status: install ok installed", query.stdout)


class TarballTest(unittest.TestCase):
    def test_it_holds_the_installed_files_in_one_folder_and_runs_from_there(self):
        with tempfile.TemporaryDirectory() as workdir:
            tarball = make_package("TGZ", workdir)
            top = os.path.basename(tarball)[:-len(".tar.gz")]
            with tarfile.open(tarball) as archive:
                names = sorted(member.name.rstrip("/") for member in archive.getmembers())
                # CPack writes no entry for the top folder itself.
                expected = with_parents([top + "/" + path for path in INSTALLED_FILES])
                self.assertEqual(names, [name for name in expected if name != top])
                archive.extractall(workdir)
            version = run([os.path.join(workdir, top, "bin/tarnwick"), "--version"]).stdout
            self.assertEqual(version, version_output(VERSION))
            with open(os.path.join(workdir, top, "share/doc/tarnwick/copyright")) as copyright_file:
                self.assertIn("License: Expat", copyright_file.read())


if __name__ == "__main__":
    run_tests()
