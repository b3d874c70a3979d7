#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own private prefix,
# creating the prefix on first use. Used as CMake's cross-compiling
# emulator, so CTest runs every Windows test through it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${TARNWICK_WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# Under LANG=C Wine drops the high bit of file names; C.UTF-8 gives code page 1252.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

"$here/wine-prefix.sh"
exec wine "$@"
