#!/usr/bin/env bash
# What --by-project costs (not a test; CI never runs it): cleans fresh
# copies of one synthetic workspace with and without the option, in turn,
# and prints the median wall times and their ratio (the goal: at most 1.3).
# Both runs must leave the same tree. The option adds one fstatat per
# by-product (its size and time) and the project map of the names listed.
#
# usage: bench/by_project.sh [--entries N] [--seed N] [--reps N] [--out DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
entries=300000
seed=1
reps=5
out=$here/out
while [ $# -gt 0 ]; do
  case $1 in
    --entries) entries=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: bench/by_project.sh [--entries N] [--seed N] [--reps N] [--out DIR]" >&2; exit 2 ;;
  esac
done
fail() { echo "BENCHMARK FAILED: $*" >&2; exit 1; }

build=$repo/build/bench
mkdir -p "$out"
out=$(cd "$out" && pwd)
{
  [ -f "$build/build.ninja" ] ||
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build "$build" --target tarnwick -j8
} >"$out/build.log" 2>&1 || { tail -20 "$out/build.log" >&2; fail "tarnwick did not build"; }
tarnwick=$build/cli/tarnwick

work=$out/by-project
rm -rf "$work"
mkdir -p "$work"
master=$work/master
echo "generating $entries entries (seed $seed)..."
python3 "$here/make_workspace.py" --seed "$seed" --entries "$entries" "$master" "$work/expected.txt"

run=$work/run
fresh_copy() {
  rm -rf "$run"
  mkdir "$run"
  tar -C "$master" -cf - . | tar -C "$run" -xf -
  sync
}
# Seconds of wall time of one run on a fresh copy; the tree left in $1.
timed() {
  local left=$1
  shift
  fresh_copy
  local start end
  start=$(date +%s.%N)
  "$tarnwick" "$@" "$run" >"$work/log" 2>"$work/err" || fail "tarnwick $* failed: $(head -3 "$work/err")"
  end=$(date +%s.%N)
  (cd "$run" && find . | LC_ALL=C sort) >"$left"
  echo "$end - $start" | bc
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }

plain=()
projects=()
for ((i = 0; i < reps; i++)); do
  plain+=("$(timed "$work/left.plain")")
  projects+=("$(timed "$work/left.projects" --by-project)")
  cmp -s "$work/left.plain" "$work/left.projects" || fail "the two runs left different trees"
  echo "run $((i + 1)): plain ${plain[i]} s, --by-project ${projects[i]} s"
done
rows=$(($(wc -l <"$work/err") - 3))  # less the two heads and the total
p=$(echo "${plain[*]}" | median)
b=$(echo "${projects[*]}" | median)
echo "plain run:      median $p s (${plain[*]})"
echo "--by-project:   median $b s (${projects[*]}), $rows projects"
echo "ratio: $(echo "scale=3; $b / $p" | bc)"
