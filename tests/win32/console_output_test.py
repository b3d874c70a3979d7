#!/usr/bin/env python3
"""tarnwick-cli.exe on a console: under Wine, a program whose standard
handles are a Linux terminal gets a console that shows on that terminal.
The lines and the messages, names beyond the ANSI code page among them,
must show as they are. usage: console_output_test.py WINE_RUN EXE"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios


def run_on_a_terminal(command):
    """What `command` shows on a new pseudo-terminal, and its exit status."""
    master, slave = pty.openpty()
    # Wide enough that no line of the run wraps.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    os.close(slave)
    shown = b""
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's last user has gone
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    return shown, process.wait(60)


def main():
    wine_run, exe = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="tarnwick-console-")
    try:
        project = os.path.join(root, "Проект")
        os.mkdir(project)
        for name in ("€.obj", "中文.obj", "a:b.obj"):
            open(os.path.join(project, name), "w").close()
        # A folder the run does not enter, named in a message of its own.
        os.makedirs(os.path.join(project, "Пакеты", "node_modules"))
        directory = "Z:" + project.replace("/", "\\")
        shown, status = run_on_a_terminal([wine_run, exe, "--dry-run", "--include-tracked", "--summary", directory])
        # Wine's console hides and shows the cursor around each write.
        text = re.sub("\x1b\\[[0-9;?]*[A-Za-z]", "", shown.decode("utf-8", "replace"))
        failures = []
        for expected in (
            "Would delete file " + directory + "\\€.obj",
            "Would delete file " + directory + "\\中文.obj",
            "tarnwick-cli: cannot clean " + directory + "\\a:b.obj: its name cannot be used on Windows",
            "tarnwick-cli: not entering " + directory + "\\Пакеты\\node_modules: a node_modules folder",
            # The summary's list of failures.
            "\n    cannot clean " + directory + "\\a:b.obj: its name cannot be used on Windows",
        ):
            if expected not in text:
                failures.append("not shown: " + expected)
        if status != 1:
            failures.append(f"exit status {status}, not 1")
        if sorted(os.listdir(project)) != sorted(["€.obj", "中文.obj", "a:b.obj", "Пакеты"]):
            failures.append("a dry run changed the tree")
        for failure in failures:
            print(failure, file=sys.stderr)
        if failures:
            print("the terminal showed: " + repr(shown), file=sys.stderr)
        return 1 if failures else 0
    finally:
        shutil.rmtree(root)


sys.exit(main())
