#!/usr/bin/env bash
# Installs what is missing, builds both targets and makes the packages in
# build/packages: the .deb and the .tar.gz of the Linux command line, the
# .zip and the .msi installer of the Windows programs. Checks the .deb with
# lintian. Prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)
out=build/packages

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

rm -rf "$out"
mkdir -p "$out"
# CPack keeps its staging folders beside the packages: make them apart,
# keep only the packages.
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cpack --preset native -B "$staging/native" >/dev/null
cpack --preset windows -B "$staging/windows" >/dev/null
cmake --build --preset windows --target msi >/dev/null
mv "$staging"/native/*.deb "$staging"/native/*.tar.gz "$staging"/windows/*.zip "$out"/
mv build/windows/packages/tarnwick-*-win32.msi "$out"/
# Debian's policy checker: an error or a warning fails the build; the
# informational tags that remain are overridden, each with its reason, in
# packaging/lintian-overrides.
lintian --fail-on error,warning --info "$out"/*.deb
ls -1 "$out"/*
