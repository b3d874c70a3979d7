#!/usr/bin/env bash
# Two builds of tarnwick-cli.exe on fresh copies of one generated tree
# (bench/make_workspace.py, links taken out as run.sh does), run in turn
# so that a busy machine slows both alike. Not a test; CI never runs it.
# Prints each run's seconds and line count, then the median and the
# fastest of each build.
#
# usage: bench/win32/cli_compare.sh OLD_EXE NEW_EXE [--entries N] [--reps N] [--out DIR] [-- OPTION...]
#   OPTIONs go to both programs (for instance --summary or --jobs 4);
#   --jobs 1 --yes --include-tracked are always given.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$(dirname "$here")")
usage="usage: bench/win32/cli_compare.sh OLD_EXE NEW_EXE [--entries N] [--reps N] [--out DIR] [-- OPTION...]"
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
old=$(realpath "$1") new=$(realpath "$2")
shift 2
entries=30000 reps=11 out=$repo/bench/out/win32-cli
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --entries) entries=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out=$(realpath "$out")
export WINEPREFIX=${TARNWICK_WINEPREFIX:-$out/wineprefix} WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
if [ ! -d "$out/master.$entries" ]; then
  python3 "$repo/bench/make_workspace.py" --entries "$entries" "$out/master.$entries" "$out/expected.$entries" >/dev/null
  find "$out/master.$entries" -type l -delete
fi
# One server for every run, so that no server start falls inside a run.
wineserver -p30 || true
for _ in $(seq 1 "$reps"); do
  for which in old new; do
    exe=$old
    [ "$which" = new ] && exe=$new
    rm -rf "$out/work" && cp -a "$out/master.$entries" "$out/work"
    start=$(date +%s.%N)
    wine "$exe" --jobs 1 --yes --include-tracked "${extra[@]}" "Z:$out/work" >"$out/lines.$which" 2>/dev/null || true
    end=$(date +%s.%N)
    echo "$which $(echo "$end - $start" | bc) $(wc -l <"$out/lines.$which")"
  done
done | tee "$out/runs.txt"
for which in old new; do
  grep "^$which " "$out/runs.txt" | awk '{print $2}' | sort -n |
    awk -v w="$which" '{t[NR]=$1} END {printf "%s: median %.3f s, fastest %.3f s of %d runs\n", w, t[int((NR+1)/2)], t[1], NR}'
done
wineserver -k || true
