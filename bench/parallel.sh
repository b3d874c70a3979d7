#!/usr/bin/env bash
# The parallel cleaning benchmark (not a test; CI never runs it).
#
# Cleans fresh copies of generated trees (a workspace of many small
# folders and a few huge ones, and a tree of small folders alone) on a
# private tmpfs and on a loop-mounted ext4 image (mounted without discard),
# with the single-thread floor cleaner (floor_cleaner.c, which logs as
# tarnwick does), the parallel floor (parallel_floor.c, N threads, no log),
# the reference cleaners of $TARNWICK_PERF (cleanref.c, the least a single
# thread does, and parclean2.c, the same ordered log on several threads),
# tarnwick and tarnwick --jobs N, a dry run of each, and tarnwick --json.
# Every deleting run's remaining tree must be the generator's list of what
# stays. Prints, per tree and file system, the median wall and processor
# times and their ratios to the single-thread floor, both of the medians
# and per round (each round runs every cleaner once, in an order rotated
# per round, so a slow phase of the machine weighs on all).
#
# The ext4 image and the tmpfs need root (mount); without it the ext4 cases
# are skipped with a message and the tmpfs cases run in /dev/shm.
#
# With --today BINARY, an earlier build of tarnwick to compare with: its
# rows are "todayN" (--jobs N), "today-n" and "today-json8".
# --cleaners "NAME ..." runs only those rows (the floor always runs).
# The references come from TARNWICK_PERF (default ../shared/perf beside
# the project): without them their rows are left out, with a note.
#
# usage: bench/parallel.sh [--entries N] [--huge N] [--reps N] [--jobs "1 2 4 8 15"] [--fs "tmpfs ext4"]
#                          [--trees "workspace small"] [--cleaners "NAME ..."] [--today BINARY]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
entries=300000
huge=4
reps=5
jobs="1 2 4 8 15"
filesystems="tmpfs ext4"
trees="workspace small"
only=
today=
perf=${TARNWICK_PERF:-$(dirname "$repo")/shared/perf}
while [ $# -gt 0 ]; do
  case $1 in
    --entries) entries=$2; shift 2 ;;
    --huge) huge=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --fs) filesystems=$2; shift 2 ;;
    --trees) trees=$2; shift 2 ;;
    --cleaners) only=$2; shift 2 ;;
    --today) today=$2; shift 2 ;;
    *) echo "usage: bench/parallel.sh [--entries N] [--huge N] [--reps N] [--jobs \"1 2 4 8 15\"] [--fs \"tmpfs ext4\"] [--trees \"workspace small\"] [--cleaners \"NAME ...\"] [--today BINARY]" >&2; exit 2 ;;
  esac
done

fail() { echo "BENCHMARK FAILED: $*" >&2; exit 1; }
for tool in /usr/bin/time python3 cc cmake ninja tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# --- the places, undone on every way out ------------------------------------------
scratch=$(mktemp -d /tmp/tarnwick-parallel.XXXXXX)
mounts=()
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  for mount in "${mounts[@]}"; do
    umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || echo "could not unmount $mount" >&2
  done
  rm -rf "$scratch" "/dev/shm/tarnwick-parallel.$$"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

root=false
[ "$(id -u)" -eq 0 ] && root=true

# Sets `place`, a folder on the file system $1 where its trees live;
# false when it cannot be had.
place_on() {
  case $1 in
    tmpfs)
      if $root; then
        place=$scratch/tmpfs
        mkdir -p "$place"
        mount -t tmpfs -o size=4g tarnwick-bench "$place"
        mounts+=("$place")
      else
        place=/dev/shm/tarnwick-parallel.$$
        mkdir -p "$place"
      fi ;;
    ext4)
      $root || return 1
      command -v mkfs.ext4 >/dev/null || fail "mkfs.ext4 is missing (package e2fsprogs)"
      place=$scratch/ext4
      truncate -s 6G "$scratch/ext4.img"  # sparse
      mkfs.ext4 -q -F -N 1500000 -E nodiscard "$scratch/ext4.img"  # inodes for two trees
      mkdir -p "$place"
      mount -o loop,nodiscard "$scratch/ext4.img" "$place"
      mounts+=("$place")
      if grep " $place " /proc/mounts | grep -qw discard; then fail "the ext4 image is mounted with discard"; fi ;;
    *) fail "unknown file system $1" ;;
  esac
}

# --- build -------------------------------------------------------------------------
build=$repo/build/bench
{
  [ -f "$build/build.ninja" ] ||
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build "$build" --target tarnwick -j8
} >"$scratch/build.log" 2>&1 || { tail -20 "$scratch/build.log" >&2; fail "tarnwick did not build"; }
tarnwick=$build/cli/tarnwick
echo "tarnwick from $(git -C "$repo" rev-parse --short HEAD)$(git -C "$repo" diff --quiet HEAD -- engine framework cli || echo ' with uncommitted changes')"
floor=$scratch/floor_cleaner
pfloor=$scratch/parallel_floor
cc -O2 -Wall -Wextra -o "$floor" "$here/floor_cleaner.c"
cc -O2 -Wall -Wextra -pthread -o "$pfloor" "$here/parallel_floor.c"

# The references, when they are there.
cref=$scratch/cleanref
pc2=$scratch/parclean2
has_refs=false
if [ -f "$perf/cleanref.c" ] && [ -f "$perf/parclean2.c" ] && [ -f "$perf/gen_tree.py" ]; then
  cc -O2 -Wall -Wextra -o "$cref" "$perf/cleanref.c"
  cc -O2 -Wall -Wextra -pthread -o "$pc2" "$perf/parclean2.c"
  has_refs=true
else
  echo "no reference cleaners in $perf (TARNWICK_PERF): the cref and parclean2 rows and the small-folder tree are left out"
fi

# The tarnwick rows with --jobs come once the program has the option.
has_jobs=false
"$tarnwick" --help 2>/dev/null | grep -q -- '--jobs' && has_jobs=true
cleaners=(floor tarnwick tarnwick-n)
$has_refs && cleaners+=(cref cref-n)
for n in $jobs; do cleaners+=("pfloor$n"); done
if $has_refs; then
  for n in $jobs; do cleaners+=("parclean2-$n"); done
  cleaners+=(parclean2-8a4)
fi
if $has_jobs; then
  for n in $jobs; do cleaners+=("tarnwick$n"); done
  cleaners+=(tarnwick-json8)
else
  echo "tarnwick has no --jobs yet: its rows are left out"
fi
if [ -n "$today" ]; then
  for n in $jobs; do cleaners+=("today$n"); done
  cleaners+=(today-n today-json8)
fi
if [ -n "$only" ]; then
  chosen=(floor)
  for name in $only; do
    [ "$name" = floor ] && continue
    printf '%s\n' "${cleaners[@]}" | grep -qx -- "$name" || fail "no cleaner $name here (${cleaners[*]})"
    chosen+=("$name")
  done
  cleaners=("${chosen[@]}")
fi
# A dry run changes nothing: its tree is not compared.
dry() { case $1 in *-n) return 0 ;; *) return 1 ;; esac; }
# Whether the run's tree is not compared: a dry run's, and a reference's on
# the workspace, whose links to folders the references delete as files.
unchecked() { dry "$1" || { [ "$2" = workspace ] && case $1 in cref* | parclean2*) true ;; *) false ;; esac; }; }

listing() { (cd "$1" && LC_ALL=C find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort); }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }

# run CLEANER TREE LOG: one cleaning, timed; writes "wall cpu" to $scratch/result.
run() {
  local name=$1 tree=$2 log=$3 timing=$scratch/timing
  local timed=(/usr/bin/time -o "$timing" -f '%e %U %S')
  case $name in
    floor) "${timed[@]}" "$floor" "$tree" >"$log" ;;
    cref) "${timed[@]}" "$cref" "$tree" >"$log" 2>/dev/null ;;
    cref-n) "${timed[@]}" "$cref" -n "$tree" >"$log" 2>/dev/null ;;
    parclean2-8a4) "${timed[@]}" "$pc2" -j 8 -a 4 -l "$log" "$tree" 2>/dev/null ;;
    parclean2-*) "${timed[@]}" "$pc2" -j "${name#parclean2-}" -l "$log" "$tree" 2>/dev/null ;;
    tarnwick) "${timed[@]}" "$tarnwick" "$tree" >"$log" ;;
    tarnwick-n) "${timed[@]}" "$tarnwick" -n "$tree" >"$log" ;;
    tarnwick-json8) "${timed[@]}" "$tarnwick" --json --jobs 8 "$tree" >"$log" ;;
    today-n) "${timed[@]}" "$today" -n "$tree" >"$log" ;;
    today-json8) "${timed[@]}" "$today" --json --jobs 8 "$tree" >"$log" ;;
    today*) "${timed[@]}" "$today" --jobs "${name#today}" "$tree" >"$log" ;;
    pfloor*) "${timed[@]}" "$pfloor" "${name#pfloor}" "$tree" >"$log" ;;
    tarnwick*) "${timed[@]}" "$tarnwick" --jobs "${name#tarnwick}" "$tree" >"$log" ;;
  esac
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$timing" >"$scratch/result"
}

# make_tree KIND MASTER EXPECTED: generates the tree and the listing of what stays.
make_tree() {
  case $1 in
    workspace)
      python3 "$here/make_workspace.py" --entries "$entries" --huge "$huge" "$2" "$3" | sed 's/^/generated: /' ;;
    small)
      python3 "$perf/gen_tree.py" build "$2" --preset large --seed 1 | sed 's/^/generated: /'
      # Its list of what stays, as listing() writes it (the tree has no links).
      sed -e 's|^\(.*\)/$|d \1|' -e t -e 's|^|f |' "$2.expected" | LC_ALL=C sort >"$3"
      rm "$2.expected" ;;
  esac
}

# median_of NAME wall|cpu: the median of the row's runs, empty for none.
median_of() {
  local -n of=$2
  [ -n "${of[$1]:-}" ] && echo "${of[$1]}" | median
}

# target TEXT A B MOST: whether A / B is at most MOST.
target() {
  [ -n "$2" ] && [ -n "$3" ] || return 0
  awk -v t="$1" -v a="$2" -v b="$3" -v m="$4" 'BEGIN { printf "  %s  %s %.3fx (at most %s)\n", a / b <= m ? "ok  " : "MISS", t, a / b, m }'
}

bench_tree() {
  local fs=$1 kind=$2
  local master=$place/master expected=$place/expected.txt tree=$place/run
  echo
  echo "== $kind tree on $fs ($place) =="
  make_tree "$kind" "$master" "$expected"
  declare -A wall cpu
  local name round i
  for ((round = 0; round < reps; round++)); do
    local count=${#cleaners[@]}
    for ((i = 0; i < count; i++)); do
      name=${cleaners[$(((i + round) % count))]}
      rm -rf "$tree"
      mkdir "$tree"
      tar -C "$master" -cf - . | tar -C "$tree" -xf -
      sync
      run "$name" "$tree" "$place/log.$name" || dry "$name" || fail "$name failed on $fs"
      read -r w c <"$scratch/result"
      unchecked "$name" "$kind" || listing "$tree" | cmp -s - "$expected" || fail "$name left a different tree on $fs"
      wall[$name]+="$w "
      cpu[$name]+="$c "
    done
    echo "round $((round + 1)) of $reps done"
  done
  local floor_wall floor_cpu
  floor_wall=$(echo "${wall[floor]}" | median)
  floor_cpu=$(echo "${cpu[floor]}" | median)
  echo
  echo "| cleaner | wall s | / floor | per-round / floor | cpu s | cpu / floor |"
  echo "|---|---|---|---|---|---|"
  for name in "${cleaners[@]}"; do
    local w c per_round
    w=$(echo "${wall[$name]}" | median)
    c=$(echo "${cpu[$name]}" | median)
    per_round=$(paste -d' ' <(echo "${wall[$name]}" | tr ' ' '\n' | grep .) <(echo "${wall[floor]}" | tr ' ' '\n' | grep .) |
      awk '{ print $1 / $2 }' | median)
    awk -v n="$name" -v w="$w" -v fw="$floor_wall" -v r="$per_round" -v c="$c" -v fc="$floor_cpu" \
      'BEGIN { printf "| %s | %.3f | %.3f | %.3f | %.2f | %.3f |\n", n, w, w / fw, r, c, c / fc }'
  done
  echo "targets, $kind tree on $fs:"
  target "--jobs 8 wall / the floor" "$(median_of tarnwick8 wall)" "$floor_wall" 0.40
  target "--jobs 8 wall / pfloor8" "$(median_of tarnwick8 wall)" "$(median_of pfloor8 wall)" 1.3
  target "--jobs 8 wall / parclean2 -j 8" "$(median_of tarnwick8 wall)" "$(median_of parclean2-8 wall)" 1.15
  target "--jobs 8 cpu / parclean2 -j 8" "$(median_of tarnwick8 cpu)" "$(median_of parclean2-8 cpu)" 1.3
  target "--jobs 1 wall / the floor" "$(median_of tarnwick1 wall)" "$floor_wall" 1.05
  target "-n wall / cleanref -n" "$(median_of tarnwick-n wall)" "$(median_of cref-n wall)" 1.4
  target "--json --jobs 8 wall / --jobs 8" "$(median_of tarnwick-json8 wall)" "$(median_of tarnwick8 wall)" 1.25
  for name in "${cleaners[@]}"; do
    case $name in today*) ;; *) continue ;; esac
    local now=tarnwick${name#today}
    [ "$name" = today-n ] && now=tarnwick-n
    [ "$name" = today-json8 ] && now=tarnwick-json8
    target "$now wall / $name" "$(median_of "$now" wall)" "$(median_of "$name" wall)" 1.03
  done
  rm -rf "$master" "$tree"
}

bench_on() {
  local fs=$1 kind
  place_on "$fs" || { echo; echo "== $fs: skipped (the loop-mounted image needs root) =="; return 0; }
  for kind in $trees; do
    if [ "$kind" = small ] && ! $has_refs; then
      echo "== small tree: skipped (no gen_tree.py in $perf) =="
      continue
    fi
    bench_tree "$fs" "$kind"
  done
}

for fs in $filesystems; do bench_on "$fs"; done
