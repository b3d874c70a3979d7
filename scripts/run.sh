#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and runs it: the dialog
# program under Wine when there is a display, otherwise a pointer to the
# command line, which is built as well.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target tarnwick
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target Tarnwick

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<MSG
There is no display (DISPLAY is not set), so the Tarnwick dialog cannot open.
Use the command line instead, for example:
  build/native/cli/tarnwick --help
  build/native/cli/tarnwick path/to/your/project
MSG
  exit 1
fi
exec tools/wine-run.sh build/windows/app/Tarnwick.exe
