#!/usr/bin/env python3
"""Checks that a built program is a 32-bit Windows console program that
needs no DLL but the system's own, and that only kernel32 and the C run time
are loaded with it: every other DLL is bound at its first call, since a DLL
loaded with the program runs its start-up before the program's console
handler is in place, and a Ctrl+C then would end it with no word.
usage: check_console_program.py OBJDUMP EXE"""
import re
import subprocess
import sys

LOADED_WITH_THE_PROGRAM = {"kernel32.dll", "msvcrt.dll"}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll", "advapi32.dll", "gdi32.dll"}

objdump, exe = sys.argv[1], sys.argv[2]
headers = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
failures = []
if "file format pei-i386" not in headers:
    failures.append("not a 32-bit Windows program")
if not re.search(r"^Subsystem\s+00000003\s+\(Windows CUI\)", headers, re.M):
    failures.append("not a console program")
dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
others = sorted(dlls - SYSTEM_DLLS)
if others:
    failures.append("needs DLLs the system does not have: " + ", ".join(others))
early = sorted(dlls - LOADED_WITH_THE_PROGRAM)
if early:
    failures.append("loads with the program, before its console handler: " + ", ".join(early) +
                    " (bind them at first use: cli/lazy_shell_calls_win32.cpp)")
for failure in failures:
    print(f"{exe}: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
