#!/usr/bin/env bash
# The parallel cleaning benchmark (not a test; CI never runs it).
#
# Cleans fresh copies of one generated workspace (many small folders and a
# few huge ones) on a private tmpfs and on a loop-mounted ext4 image
# (mounted without discard), with the single-thread floor cleaner
# (floor_cleaner.c, which logs as tarnwick does), the parallel floor
# (parallel_floor.c, N threads, no log), tarnwick, and tarnwick --jobs N
# once the program has that option. Every run's remaining tree must be the
# generator's list of what stays. Prints, per file system, the median wall
# and processor times and their ratios to the single-thread floor, both of
# the medians and per round (each round runs every cleaner once, in an
# order rotated per round, so a slow phase of the machine weighs on all).
#
# The ext4 image and the tmpfs need root (mount); without it the ext4 cases
# are skipped with a message and the tmpfs cases run in /dev/shm.
#
# With --today BINARY, a build of tarnwick to compare --jobs 1 with (the
# program before deletion on several threads): its row is "today".
#
# usage: bench/parallel.sh [--entries N] [--huge N] [--reps N] [--jobs "1 2 4 8 15"] [--fs "tmpfs ext4"] [--today BINARY]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
entries=300000
huge=4
reps=5
jobs="1 2 4 8 15"
filesystems="tmpfs ext4"
today=
while [ $# -gt 0 ]; do
  case $1 in
    --entries) entries=$2; shift 2 ;;
    --huge) huge=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --fs) filesystems=$2; shift 2 ;;
    --today) today=$2; shift 2 ;;
    *) echo "usage: bench/parallel.sh [--entries N] [--huge N] [--reps N] [--jobs \"1 2 4 8 15\"] [--fs \"tmpfs ext4\"] [--today BINARY]" >&2; exit 2 ;;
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

# The tarnwick rows with --jobs come once the program has the option.
has_jobs=false
"$tarnwick" --help 2>/dev/null | grep -q -- '--jobs' && has_jobs=true
cleaners=(floor tarnwick)
[ -n "$today" ] && cleaners+=(today)
for n in $jobs; do cleaners+=("pfloor$n"); done
if $has_jobs; then
  for n in $jobs; do cleaners+=("tarnwick$n"); done
else
  echo "tarnwick has no --jobs yet: its rows are left out"
fi

listing() { (cd "$1" && LC_ALL=C find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort); }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }

# run CLEANER TREE LOG: one cleaning, timed; writes "wall cpu" to $scratch/result.
run() {
  local name=$1 tree=$2 log=$3 timing=$scratch/timing
  case $name in
    floor) /usr/bin/time -o "$timing" -f '%e %U %S' "$floor" "$tree" >"$log" ;;
    tarnwick) /usr/bin/time -o "$timing" -f '%e %U %S' "$tarnwick" "$tree" >"$log" ;;
    today) /usr/bin/time -o "$timing" -f '%e %U %S' "$today" "$tree" >"$log" ;;
    pfloor*) /usr/bin/time -o "$timing" -f '%e %U %S' "$pfloor" "${name#pfloor}" "$tree" >"$log" ;;
    tarnwick*) /usr/bin/time -o "$timing" -f '%e %U %S' "$tarnwick" --jobs "${name#tarnwick}" "$tree" >"$log" ;;
  esac
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$timing" >"$scratch/result"
}

bench_on() {
  local fs=$1
  place_on "$fs" || { echo; echo "== $fs: skipped (the loop-mounted image needs root) =="; return 0; }
  local master=$place/master expected=$place/expected.txt tree=$place/run
  echo
  echo "== $fs ($place) =="
  python3 "$here/make_workspace.py" --entries "$entries" --huge "$huge" "$master" "$expected" | sed 's/^/generated: /'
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
      run "$name" "$tree" "$place/log.$name" || fail "$name failed on $fs"
      read -r w c <"$scratch/result"
      listing "$tree" | cmp -s - "$expected" || fail "$name left a different tree on $fs"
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
  if $has_jobs; then
    local j8 p8 j8cpu
    j8=$(echo "${wall[tarnwick8]:-}" | median)
    p8=$(echo "${wall[pfloor8]:-}" | median)
    j8cpu=$(echo "${cpu[tarnwick8]:-}" | median)
    if [ -n "$j8" ] && [ -n "$p8" ]; then
      echo "targets on $fs:"
      awk -v a="$j8" -v b="$floor_wall" 'BEGIN { printf "  %s  --jobs 8 wall %.3fx the floor (at most 0.40)\n", a / b <= 0.40 ? "ok  " : "MISS", a / b }'
      awk -v a="$j8" -v b="$p8" 'BEGIN { printf "  %s  --jobs 8 wall %.3fx the parallel floor with 8 (at most 1.3)\n", a / b <= 1.3 ? "ok  " : "MISS", a / b }'
      awk -v a="$j8cpu" -v b="$floor_cpu" 'BEGIN { printf "  %s  --jobs 8 cpu %.3fx the floor (at most 1.6)\n", a / b <= 1.6 ? "ok  " : "MISS", a / b }'
    fi
    local j1 t
    j1=$(echo "${wall[tarnwick1]:-}" | median)
    t=$(echo "${wall[today]:-}" | median)
    if [ -n "$j1" ] && [ -n "$t" ]; then
      awk -v a="$j1" -v b="$t" 'BEGIN { printf "  %s  --jobs 1 wall %.3fx today (at most 1.03)\n", a / b <= 1.03 ? "ok  " : "MISS", a / b }'
    fi
  fi
  rm -rf "$master" "$tree"
}

for fs in $filesystems; do bench_on "$fs"; done
