#!/usr/bin/env bash
# Installs a tarnwick .deb and runs the installed program.
#
# Under CI (CI=true, as root, on a fresh machine): with apt-get, which
# brings what its Depends name; tarnwick runs from /usr/bin and its manual
# page is found; then the package is purged, and none of its files may be
# left. Elsewhere nothing is installed on the machine: the .deb is
# unpacked into a temporary folder and run from there.
# usage: check-deb-install.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
# The package's version is the program's with the package's own revision.
version=$(dpkg-deb -f "$deb" Version)
expect="tarnwick ${version%-*}
License: MIT"

if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"
  got=$("$root/usr/bin/tarnwick" --version)
  [ "$got" = "$expect" ] || { echo "unpacked tarnwick --version: '$got', not '$expect'" >&2; exit 1; }
  echo "$deb: unpacked, runs: ${got%%$'\n'*} (installed only under CI)"
  exit 0
fi

if dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -q 'ok installed'; then
  echo "tarnwick is installed already: this check needs a machine without it" >&2
  exit 1
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"
# A check that fails still leaves the machine without the package.
trap 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tarnwick >/dev/null 2>&1 || true' EXIT
got=$(/usr/bin/tarnwick --version)
[ "$got" = "$expect" ] || { echo "/usr/bin/tarnwick --version: '$got', not '$expect'" >&2; exit 1; }
[ "$(command -v tarnwick)" = /usr/bin/tarnwick ]
# (A minimal image may tell dpkg to leave out every manual page.)
if command -v man >/dev/null && ! grep -Eqs '^path-exclude[= ]+/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
  [ "$(man -w tarnwick)" = /usr/share/man/man1/tarnwick.1.gz ]
fi

files=$(dpkg-query -L tarnwick)
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tarnwick
trap - EXIT
status=$(dpkg-query -W -f='${Status}' tarnwick 2>/dev/null || true)
case $status in
  "" | *not-installed) ;;
  *) echo "tarnwick after the purge: $status" >&2; exit 1 ;;
esac
left=0
while IFS= read -r path; do
  # Folders such as /usr/share/doc belong to other packages as well.
  if [ -e "$path" ] && [ ! -d "$path" ]; then echo "left after the purge: $path" >&2; left=1; fi
done <<<"$files"
[ ! -e /usr/share/doc/tarnwick ] || { echo "left after the purge: /usr/share/doc/tarnwick" >&2; left=1; }
[ $left -eq 0 ]
echo "$deb: installed with apt-get, ran ${got%%$'\n'*} from /usr/bin, purged cleanly"
