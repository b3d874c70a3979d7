#!/usr/bin/env bash
# Creates the Wine prefix named by WINEPREFIX once; concurrent callers wait
# for the first one to finish.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must be set}"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/.tarnwick-ready" ]; then
  rm -rf "$WINEPREFIX"
  WINEDEBUG=-all wineboot -i </dev/null >/dev/null 2>&1 9>&-
  # Without a window manager Wine waits about 2 s whenever a window is
  # hidden; unmanaged windows avoid it.
  WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 9>&-
  wineserver -w 9>&-
  touch "$WINEPREFIX/.tarnwick-ready"
fi
# Wine finds its own fonts, among them the dialogs' "MS Sans Serif", only in
# the prefix's Fonts folder; without them dialogs get a wider font that clips
# their labels.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
  for font in /usr/share/wine/fonts/*; do
    [ -e "$fonts/${font##*/}" ] || ln -s "$font" "$fonts/"
  done
fi
# Keep one server, with Wine's own services started from a process whose
# output goes nowhere: services started by a test program inherit its
# output and hold the test runner's pipe open for as long as they live.
# The server ends by itself 30 s after its last client.
wineserver -p30 </dev/null >/dev/null 2>&1 9>&- || true
wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
