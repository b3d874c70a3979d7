#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this
# machine lacks. Safe to run again: it installs nothing that is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686 wine wine64 wine32:i386 fonts-wine xvfb xauth x11-apps
  strace e2fsprogs util-linux imagemagick python3 time trash-cli git clang-tidy clang-format
  # the packages and their tests: dpkg-shlibdeps and file for CPack's .deb,
  # lintian to check it, groff and man for the manual page, the shells for
  # the completions, wixl and msitools (msibuild, msiinfo) for the .msi
  dpkg-dev file lintian groff-base man-db bash-completion zsh fish wixl msitools
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
