#!/usr/bin/env bash
# The walk thread's own cost (not a test; CI never runs it): how much
# processor time the thread that walks, decides and logs spends per entry
# of the tree, in a deleting run on several jobs. Samples one run of each
# binary on a fresh copy with perf (at a fixed rate of processor time, so
# a thread's share of the samples is its share of the run's processor
# time) and prints, per binary and round, the run's processor time, the
# walk thread's share and its microseconds per entry.
#
# usage: bench/walk_thread.sh TREE ENTRIES "COMMAND {}"... (as root, or with perf allowed)
#   TREE     a generated tree, copied afresh for every run (on the file system to measure)
#   ENTRIES  how many entries it holds (gen_tree.py and make_workspace.py print it)
#   COMMAND  a cleaner and its options, {} standing for the copy, e.g.
#            "build/bench/cli/tarnwick --jobs 8 {}" "parclean2 -j 8 -l /dev/null {}";
#            what it writes on standard output is thrown away
# ROUNDS (default 3) runs of each, in turns.
set -euo pipefail
[ $# -ge 3 ] || { echo 'usage: bench/walk_thread.sh TREE ENTRIES "COMMAND {}"...' >&2; exit 2; }
tree=$1 entries=$2
shift 2
command -v perf >/dev/null || { echo "walk_thread.sh: perf is missing" >&2; exit 1; }
scratch=$(mktemp -d "$(dirname "$tree")/walk-thread.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rounds=${ROUNDS:-3}
echo "| command | round | cpu s | walk thread share | walk thread us per entry |"
echo "|---|---|---|---|---|"
for ((round = 1; round <= rounds; round++)); do
  for command in "$@"; do
    rm -rf "$scratch/run"
    cp -a "$tree" "$scratch/run"
    sync
    read -r -a words <<<"${command//\{\}/$scratch/run}"
    perf record -q -F 4999 -o "$scratch/perf.data" "${words[@]}" >/dev/null 2>"$scratch/err"
    # The walk's thread is the process's first: its id is the process id.
    perf report -i "$scratch/perf.data" --sort pid --stdio 2>/dev/null | grep -E '^ +[0-9]' >"$scratch/threads"
    share=$(awk '{ split($2, id, ":"); pct = $1; sub("%", "", pct); if (first == "" || id[1] + 0 < first) { first = id[1] + 0; walk = pct } } END { print walk / 100 }' "$scratch/threads")
    # perf's own processor time is not the run's: the run's comes from its samples' count.
    cpu=$(perf report -i "$scratch/perf.data" --stdio --sort pid -F overhead,sample 2>/dev/null |
      awk '/^ +[0-9]/ { n += $2 } END { printf "%.3f", n / 4999 }')
    awk -v b="$command" -v r="$round" -v c="$cpu" -v s="$share" -v e="$entries" \
      'BEGIN { printf "| %s | %d | %.3f | %.2f | %.2f |\n", b, r, c, s, c * s / e * 1e6 }'
  done
done
