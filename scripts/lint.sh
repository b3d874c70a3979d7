#!/usr/bin/env bash
# clang-tidy on the native build's own code (.clang-tidy: bugs, needless
# copies, the static analyser). A finding fails the run; each one is
# fixed, or justified on its line. Needs the native build configured
# (compile_commands.json) and built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/native
[ -f "$build/compile_commands.json" ] || { echo "lint: configure the native build first" >&2; exit 2; }
# The portable engine, the command line and the framework; the Windows
# sources are not in this build.
git ls-files 'engine/*.cpp' 'cli/*.cpp' 'framework/*.cpp' |
  grep -v -e win32 |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null
echo "lint: clang-tidy found nothing"
