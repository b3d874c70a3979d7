#!/usr/bin/env bash
# First clang-format: every tracked C and C++ source must be formatted as
# .clang-format says; the files that are not are listed with the command
# that formats them. Then clang-tidy on the native build's own code
# (.clang-tidy: bugs, needless copies, the static analyser). A finding
# fails the run; each one is fixed, or justified on its line. clang-tidy
# needs the native build configured (compile_commands.json) and built.
set -euo pipefail
cd "$(dirname "$0")/.."

unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z '*.cpp' '*.h' '*.c')
if [ ${#unformatted[@]} -gt 0 ]; then
  {
    echo "lint: these files are not formatted as .clang-format says:"
    printf '  %s\n' "${unformatted[@]}"
    echo "format them with:"
    echo "  git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format -i"
  } >&2
  exit 1
fi
echo "lint: clang-format found nothing to change"

build=build/native
[ -f "$build/compile_commands.json" ] || { echo "lint: configure the native build first" >&2; exit 2; }
# The portable engine, the command line and the framework; the Windows
# sources are not in this build.
git ls-files 'engine/*.cpp' 'cli/*.cpp' 'framework/*.cpp' |
  grep -v -e win32 |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null
echo "lint: clang-tidy found nothing"
