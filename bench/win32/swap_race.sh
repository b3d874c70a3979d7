#!/usr/bin/env bash
# The swapped-folder race against tarnwick-cli.exe under Wine, for as many
# runs as you like (not a test; CI runs a short form of it as the Wine
# test win32_swap_race_test).
#
# Each run builds tree/sub1..sub4, each holding NAMES files x1.obj... and a
# Debug/ folder with the same names, tree/sublink1..4 links to outside/,
# which holds the same names (and Debug/) with "precious" in each, and
# tree/deep/Debug with the same names beside tree/deep/Debuglink, a link
# to outside/Debug; starts tests/win32/exchange_loop.c exchanging every
# subN with its sublinkN, and deep/Debug with deep/Debuglink, as fast as
# it can; cleans tree with tarnwick-cli.exe (plain, or --trash
# into a trash of the run's own); stops the exchanges; and counts the
# outside files: still there and untouched, moved to the trash, or lost.
# One line per run, a summary at the end. Exit status 1 when any outside
# file was lost (deleted, emptied); a move to the trash is counted and
# reported but is no loss (README, "On Windows").
#
# usage: bench/win32/swap_race.sh [--runs N] [--names N] [--mode plain|trash|both]
#                                 [--exe TARNWICK_CLI_EXE] [--out DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$(dirname "$here")")
runs=100
names=250
mode=both
exe=
out=$repo/bench/out/win32-race
usage="usage: bench/win32/swap_race.sh [--runs N] [--names N] [--mode plain|trash|both] [--exe TARNWICK_CLI_EXE] [--out DIR]"
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --names) names=$2; shift 2 ;;
    --mode) mode=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
case $mode in plain|trash|both) ;; *) echo "$usage" >&2; exit 2 ;; esac

if [ -z "$exe" ]; then
  exe=$repo/build/windows/cli/tarnwick-cli.exe
  [ -f "$exe" ] || (cd "$repo" && cmake --preset windows >/dev/null && cmake --build --preset windows --target tarnwick-cli >/dev/null)
fi
mkdir -p "$out"
out=$(cd "$out" && pwd -P)
cc -O2 -o "$out/exchange_loop" "$repo/tests/win32/exchange_loop.c"

export WINEPREFIX=${TARNWICK_WINEPREFIX:-$out/wineprefix} WINEDEBUG=-all LANG=C.UTF-8
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
wineserver -p 2>/dev/null || true  # one server for every run, ended at the end
trap 'wineserver -k 2>/dev/null || true' EXIT

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# One run; prints "status lines failures kept trashed lost entered".
one_run() {
  local trash=$1 work=$out/run
  rm -rf "$work"; mkdir -p "$work/tree" "$work/outside/Debug" "$work/home"
  seq 1 "$names" | sed 's/.*/x&.obj/' > "$work/names"
  (cd "$work/outside" && while read -r n; do echo precious > "$n"; echo precious > "Debug/$n"; done < "$work/names")
  local pairs=""
  for i in 1 2 3 4; do
    mkdir -p "$work/tree/sub$i/Debug"; ln -s "$work/outside" "$work/tree/sublink$i"
    (cd "$work/tree/sub$i" && while read -r n; do : > "$n"; : > "Debug/$n"; done < "$work/names")
    pairs="$pairs sub$i sublink$i"
  done
  mkdir -p "$work/tree/deep/Debug"; ln -s "$work/outside/Debug" "$work/tree/deep/Debuglink"
  (cd "$work/tree/deep/Debug" && while read -r n; do : > "$n"; done < "$work/names")
  pairs="$pairs deep/Debug deep/Debuglink"
  local before; before=$(find "$work/tree" -type f | wc -l)
  # shellcheck disable=SC2086
  "$out/exchange_loop" "$work/tree" "$work/stop" "$work/done" $pairs &
  local status=0
  if [ "$trash" = yes ]; then
    XDG_DATA_HOME=$work/home wine "$exe" --trash "$(windows_path "$work/tree")" >"$work/out" 2>"$work/err" || status=$?
  else
    wine "$exe" "$(windows_path "$work/tree")" >"$work/out" 2>"$work/err" || status=$?
  fi
  touch "$work/stop"; wait
  grep -q '^error' "$work/done" && { echo "exchange_loop: $(cat "$work/done")" >&2; exit 1; }
  local kept trashed after
  kept=$(find "$work/outside" -type f -size 9c -exec grep -l '^precious$' {} + 2>/dev/null | wc -l)
  trashed=$(find "$work/home" -type f -size 9c -exec grep -l '^precious$' {} + 2>/dev/null | wc -l)
  after=$(find "$work/tree" -type f | wc -l)
  echo "$status $(wc -l < "$work/out") $(grep -c 'cannot' "$work/err" || true) $kept $trashed" \
       "$((2 * names - kept - trashed)) $((before - after))"
}

race() {
  local label=$1 trash=$2 entered=0 lost=0 trashed=0 result
  for run in $(seq 1 "$runs"); do
    read -r status lines failures kept moved gone cleaned <<< "$(one_run "$trash")"
    printf '%s run %d: exit %s, %s lines, %s failures named, outside: %s kept, %s in the trash, %s lost; %s tree files went\n' \
      "$label" "$run" "$status" "$lines" "$failures" "$kept" "$moved" "$gone" "$cleaned"
    [ "$cleaned" -gt 0 ] || [ "$moved" -gt 0 ] && entered=$((entered + 1))
    lost=$((lost + gone)); trashed=$((trashed + moved))
  done
  printf '%s: %d runs, %d got into a swapped folder; outside files lost: %d, moved to the trash: %d\n' \
    "$label" "$runs" "$entered" "$lost" "$trashed"
  result=$lost
  [ "$result" -eq 0 ]
}

failed=0
if [ "$mode" != trash ]; then race plain no || failed=1; fi
if [ "$mode" != plain ]; then race trash yes || failed=1; fi
exit $failed
