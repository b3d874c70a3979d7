#!/usr/bin/env bash
# Installs what is missing, builds both targets (the native engine and
# command line, the 32-bit Windows program) and runs every test: the
# Windows ones under Wine, on a private X display; the native ones once
# more under AddressSanitizer and UndefinedBehaviorSanitizer. Then makes
# the packages and installs the .deb. Under CI (CI=true) a compiler
# warning in our own code fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=$(nproc)

checks=()
[ "${CI:-}" = true ] && checks+=(-DTARNWICK_WERROR=ON)

cmake --preset native "${checks[@]}"
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
# clang-format on every C and C++ source, then clang-tidy on the native
# code: a file to format or a finding fails the run.
./scripts/lint.sh

cmake --preset sanitize "${checks[@]}"
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
# ThreadSanitizer on the pieces that run on several threads.
cmake --preset tsan "${checks[@]}"
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

cmake --preset windows "${checks[@]}"
cmake --build --preset windows -j "$jobs"
# The Windows cases share one X display and one Wine desktop, where every
# window that opens takes the activation from the others: on a loaded
# machine a case now and then loses that race. A case that fails is run
# once more, and its first failure stays in the output.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows -j "$jobs" --repeat until-pass:2

./scripts/package.sh
./scripts/check-deb-install.sh build/packages/tarnwick_*.deb
