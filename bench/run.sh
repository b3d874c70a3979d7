#!/usr/bin/env bash
# The cleaning benchmark (not a test; CI never runs it).
#
# Generates one synthetic workspace, then cleans fresh copies of it with
# tarnwick (log on standard output, redirected to a file), with two find
# command lines that make exactly the same deletions, with a minimal C
# cleaner (the floor) and with rm -rf of the whole tree. Every run's
# remaining tree is compared with the generator's own list of what must
# stay and with the find run's tree; any difference stops the benchmark.
# Prints the median wall times and their ratios to find, the system-call
# counts (strace -c -f) and the peak memory (/usr/bin/time -v).
#
# usage: bench/run.sh [--entries N] [--seed N] [--reps N] [--out DIR]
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
    *) echo "usage: bench/run.sh [--entries N] [--seed N] [--reps N] [--out DIR]" >&2; exit 2 ;;
  esac
done

fail() { echo "BENCHMARK FAILED: $*" >&2; exit 1; }
for tool in strace /usr/bin/time python3 cc cmake ninja tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# --- build -------------------------------------------------------------------
build=$repo/build/bench
mkdir -p "$out"
out=$(cd "$out" && pwd)
{
  [ -f "$build/build.ninja" ] ||
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  cmake --build "$build" --target tarnwick -j8
} >"$out/build.log" 2>&1 || { tail -20 "$out/build.log" >&2; fail "tarnwick did not build"; }
tarnwick=$build/cli/tarnwick
echo "tarnwick from $(git -C "$repo" rev-parse --short HEAD)$(git -C "$repo" diff --quiet HEAD -- engine framework cli || echo ' with uncommitted changes')"
floor=$out/floor_cleaner
cc -O2 -Wall -Wextra -o "$floor" "$here/floor_cleaner.c"

# --- the workspace -------------------------------------------------------------
work=$out/work
rm -rf "$work"
mkdir -p "$work/logcwd"
master=$work/master
expected=$work/expected.txt
echo "generating $entries entries (seed $seed)..."
python3 "$here/make_workspace.py" --seed "$seed" --entries "$entries" "$master" "$expected"

# Type and relative path of every entry below a folder, in one stable order.
listing() { (cd "$1" && LC_ALL=C find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort); }
listing "$master" >"$work/master.txt"
total_entries=$(wc -l <"$work/master.txt")
surviving=$(wc -l <"$expected")
deleted=$((total_entries - surviving))
folders=$(($(grep -c '^d ' "$work/master.txt") + 1))  # the top folder is listed too
links=$(grep -c '^l ' "$work/master.txt" || true)
echo "tree: $total_entries entries, $folders folders, $links links; $deleted to delete, $surviving to stay"

# A fresh copy with links, modes and times as they are (what cp -a does, in
# half the time here).
run=$work/run
fresh_copy() {
  rm -rf "$run"
  mkdir "$run"
  tar -C "$master" -cf - . | tar -C "$run" -xf -
  sync
}

# --- the cleaners ----------------------------------------------------------------
# Each cleans "$run"; a command in the array `wrap` (strace, time) may run
# in front. All make the default cleaning: files of the six categories
# outside build output folders, Debug and Release folders (any case, real
# folders only) emptied and removed; links to folders are never followed
# or removed, other links are files. Standard error goes to a file, which
# must stay empty (and tarnwick shows no progress line on a file).
wrap=()
patterns=(-iname '*.bsc' -o -iname '*.idb' -o -iname '*.sbr' -o -iname '*.pch' -o -iname '*.pdb'
  -o -iname '*.ilk' -o -iname '*.map' -o -iname '*.exe' -o -iname '*.dll' -o -iname '*.ocx'
  -o -iname '*.lib' -o -iname '*.aps' -o -iname '*.ncb' -o -iname '*.obj' -o -iname '*.opt'
  -o -iname '*.plg' -o -iname '*.o' -o -iname '*.scc')

clean_tarnwick() { "${wrap[@]}" "$tarnwick" "$run" >"$work/log.tarnwick" 2>"$work/err.tarnwick"; }
clean_floor() { "${wrap[@]}" "$floor" "$run" >"$work/log.floor" 2>"$work/err.floor"; }
clean_rm() { "${wrap[@]}" rm -rf "$run" 2>"$work/err.rm"; }

# find alone, one pass, deleting by descriptor. -delete implies -depth, so
# no -prune: whatever lies below a folder named Debug or Release goes
# (with -P, find never descends into a link, so such a folder is a real
# one), except links to folders; then the emptied folder itself. Outside
# them, non-folders with a by-product name, links to folders excepted.
clean_find() {
  (cd "$run" && LC_ALL=C "${wrap[@]}" find . -depth -mindepth 1 \
    \( -ipath '*/debug/*' -o -ipath '*/release/*' \) \( ! -type l -o ! -xtype d \) -delete \
    -o -type d \( -iname debug -o -iname release \) -delete \
    -o ! -type d \( ! -type l -o ! -xtype d \) \( "${patterns[@]}" \) -delete) 2>"$work/err.find"
}

# The usual idiom: prune build output folders and rm -rf them, rm the
# by-products, both in batches.
clean_find_rm() {
  (cd "$run" && LC_ALL=C "${wrap[@]}" find . \
    \( -type d \( -iname debug -o -iname release \) -prune -exec rm -rf -- {} + \) \
    -o \( ! -type d \( ! -type l -o ! -xtype d \) \( "${patterns[@]}" \) -exec rm -f -- {} + \)) \
    2>"$work/err.find_rm"
}

cleaners=(tarnwick find find_rm floor rm)

# Checks what a cleaner left against the expected list and find's result.
verify() {
  local name=$1
  if [ -s "$work/err.$name" ]; then
    head -5 "$work/err.$name" >&2
    fail "$name wrote to standard error"
  fi
  if [ "$name" = rm ]; then
    [ ! -e "$run" ] || fail "rm -rf left $run behind"
    mkdir "$run"
    return
  fi
  listing "$run" >"$work/remaining.$name"
  if ! cmp -s "$work/remaining.$name" "$expected"; then
    echo "$name left a different tree than expected (< expected, > left):" >&2
    diff "$expected" "$work/remaining.$name" | head -20 >&2
    fail "$name's remaining tree differs"
  fi
  if [ -f "$work/remaining.find" ] && ! cmp -s "$work/remaining.$name" "$work/remaining.find"; then
    fail "$name and find left different trees"
  fi
}

# --- correctness first: one verified run of each, and the logs -----------------
echo "checking that every cleaner makes the same deletions..."
for name in find tarnwick find_rm floor rm; do  # find first: the others are held to its tree
  fresh_copy
  "clean_$name"
  verify "$name"
done
strip() { sed "s#^\(Deleting file\|Removing directory\) $run/#\1 #" "$1"; }
strip "$work/log.tarnwick" >"$work/log.tarnwick.rel"
strip "$work/log.floor" >"$work/log.floor.rel"
if ! cmp -s <(LC_ALL=C sort "$work/log.tarnwick.rel") <(LC_ALL=C sort "$work/log.floor.rel"); then
  fail "tarnwick's log and the floor cleaner's log hold different lines"
fi
cmp -s "$work/log.tarnwick.rel" "$work/log.floor.rel" && log_order="same order" || log_order="other order"
# What the log says was deleted is what went.
LC_ALL=C comm -23 <(grep -v '^d ' "$work/master.txt") <(grep -v '^d ' "$expected") | cut -c3- |
  LC_ALL=C sort >"$work/deleted-files.txt"
sed -n 's/^Deleting file //p' "$work/log.tarnwick.rel" | LC_ALL=C sort | cmp -s - "$work/deleted-files.txt" ||
  fail "tarnwick's \"Deleting file\" lines are not the files that went"
LC_ALL=C comm -23 <(grep '^d ' "$work/master.txt" | cut -c3-) <(grep '^d ' "$expected" | cut -c3-) |
  awk -F/ 'FNR == NR { stays[$0] = 1; next }
           { parent = $0; sub("/[^/]*$", "", parent); if (parent == $0 || parent in stays) print }' \
    <(grep '^d ' "$expected" | cut -c3-) - >"$work/removed-folders.txt"
sed -n 's/^Removing directory //p' "$work/log.tarnwick.rel" | LC_ALL=C sort |
  cmp -s - <(LC_ALL=C sort "$work/removed-folders.txt") ||
  fail "tarnwick's \"Removing directory\" lines are not the build output folders that went"
log_lines=$(wc -l <"$work/log.tarnwick")
log_bytes=$(wc -c <"$work/log.tarnwick")
echo "all cleaners left the expected tree; tarnwick's log ($log_lines lines, $log_bytes bytes) names" \
  "exactly what went and matches the floor cleaner's ($log_order)"

# --- wall time -----------------------------------------------------------------
# The processor time (user and system, children included) comes with each
# wall time: it is the program's own cost, while the wall time also holds
# whatever the disk makes the deletions wait for.
declare -A times cpu_times user_times
echo "timing $reps rounds (each cleaner on a fresh copy, order rotated per round)..."
for ((round = 0; round < reps; round++)); do
  count=${#cleaners[@]}
  line="round $((round + 1)):"
  for ((i = 0; i < count; i++)); do
    name=${cleaners[(i + round) % count]}
    fresh_copy
    wrap=(/usr/bin/time -f "%U %S" -o "$work/cpu.$name")
    start=$EPOCHREALTIME
    "clean_$name"
    end=$EPOCHREALTIME
    wrap=()
    verify "$name"
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    times[$name]+="$seconds "
    cpu_times[$name]+="$(awk '{ print $1 + $2 }' "$work/cpu.$name") "
    user_times[$name]+="$(awk '{ print $1 }' "$work/cpu.$name") "
    line+=" $name $seconds"
  done
  echo "  $line"
done
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }
# Ratio of each round's time to find's time in the same round, so a slow
# phase of the machine weighs on both.
round_ratio_median() {
  paste -d' ' <(echo "${times[$1]}" | tr ' ' '\n' | grep .) <(echo "${times[find]}" | tr ' ' '\n' | grep .) |
    awk '{ print $1 / $2 }' | median
}

# --- system calls --------------------------------------------------------------
echo "counting system calls (strace -c -f)..."
for name in "${cleaners[@]}"; do
  fresh_copy
  wrap=(strace -c -f -o "$work/strace.$name")
  "clean_$name"
  wrap=()
  verify "$name"
done
# tarnwick's fixed cost: the same program on an empty folder.
rm -rf "$run" && mkdir "$run"
wrap=(strace -c -f -o "$work/strace.empty")
clean_tarnwick
wrap=()
calls() {  # calls SYSCALL FILE: the count in an strace -c summary, 0 if absent
  awk -v s="$1" '$NF == s { print $4 }' "$2" | head -1 | grep . || echo 0
}
stat_calls() {
  local sum=0 s
  for s in newfstatat fstat lstat stat statx fstatat64; do sum=$((sum + $(calls "$s" "$1"))); done
  echo "$sum"
}

# --- memory ----------------------------------------------------------------------
echo "measuring peak memory (/usr/bin/time -v)..."
peak() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
rm -rf "$run" && mkdir "$run"
wrap=(/usr/bin/time -v -o "$work/rss.empty")
clean_tarnwick
for name in "${cleaners[@]}"; do
  [ "$name" = rm ] && continue
  fresh_copy
  wrap=(/usr/bin/time -v -o "$work/rss.$name")
  "clean_$name"
  verify "$name"
done
# Keeping the lines for "Cleaning Log.txt" is the one thing that grows.
fresh_copy
(cd "$work/logcwd" && /usr/bin/time -v -o "$work/rss.logfile" "$tarnwick" --log-file "$run" >/dev/null 2>"$work/err.tarnwick")
verify tarnwick
# Every entry visited, nothing deleted, nothing logged.
fresh_copy
/usr/bin/time -v -o "$work/rss.walk" "$tarnwick" --no-release --no-debug --skip compiling \
  --skip debugging --skip linking --skip output --skip intermediate --skip other "$run" \
  >"$work/log.walk" 2>"$work/err.walk"
wrap=()
[ ! -s "$work/log.walk" ] && [ ! -s "$work/err.walk" ] || fail "the walk-only run logged something"
listing "$run" | cmp -s - "$work/master.txt" || fail "the walk-only run changed the tree"
rm -rf "$run"

# --- report ----------------------------------------------------------------------
find_median=$(echo "${times[find]}" | median)
findrm_median=$(echo "${times[find_rm]}" | median)
echo
find_cpu=$(echo "${cpu_times[find]}" | median)
echo "== medians of $reps rounds; ratios to find -delete (to find+rm in brackets) =="
printf '%-10s %9s %8s %10s %11s %8s %9s %8s\n' cleaner wall ratio "(find+rm)" round-ratio \
  cpu "cpu-ratio" user
for name in "${cleaners[@]}"; do
  m=$(echo "${times[$name]}" | median)
  c=$(echo "${cpu_times[$name]}" | median)
  printf '%-10s %9.3f %8.3f %10.3f %11.3f %8.2f %9.3f %8.2f\n' "$name" "$m" \
    "$(awk -v a="$m" -v b="$find_median" 'BEGIN { print a / b }')" \
    "$(awk -v a="$m" -v b="$findrm_median" 'BEGIN { print a / b }')" "$(round_ratio_median "$name")" \
    "$c" "$(awk -v a="$c" -v b="$find_cpu" 'BEGIN { print a / b }')" "$(echo "${user_times[$name]}" | median)"
done

echo
echo "== system calls (strace -c -f); tree: $folders folders, $links links, $deleted deletions =="
shown=(openat openat2 getdents64 newfstatat fcntl close unlinkat write brk mmap lseek execve clone clone3 wait4)
printf '%-12s' syscall; printf ' %10s' "${cleaners[@]}" empty-dir; echo
for s in "${shown[@]}" total; do
  printf '%-12s' "$s"
  for name in "${cleaners[@]}" empty; do
    printf ' %10s' "$(calls "$s" "$work/strace.$name")"
  done
  echo
done

echo
echo "== peak resident memory (KB) =="
for name in empty tarnwick logfile walk find find_rm floor; do
  case $name in
    empty) what="tarnwick on an empty folder" ;;
    tarnwick) what="tarnwick, default run, log to a file through stdout" ;;
    logfile) what="tarnwick --log-file (keeps the $log_lines lines, $log_bytes bytes)" ;;
    walk) what="tarnwick walking every entry, deleting and logging nothing" ;;
    find) what="find -delete" ;;
    find_rm) what="find+rm (find's own figure)" ;;
    floor) what="floor cleaner" ;;
  esac
  printf '%8s  %s\n' "$(peak "$work/rss.$name")" "$what"
done

# --- targets -----------------------------------------------------------------------
echo
echo "== targets =="
status=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1; shift
  if "$@"; then echo "  ok    $what"; else echo "  MISS  $what"; status=1; fi
}
t=$work/strace.tarnwick
e=$work/strace.empty
tarnwick_median=$(echo "${times[tarnwick]}" | median)
ratio=$(awk -v a="$tarnwick_median" -v b="$find_median" 'BEGIN { printf "%.3f", a / b }')
check "wall time at most 0.7x find -delete: $ratio" awk -v r="$ratio" 'BEGIN { exit !(r <= 0.7) }'
ratio_rm=$(awk -v a="$tarnwick_median" -v b="$findrm_median" 'BEGIN { printf "%.3f", a / b }')
check "wall time at most 0.7x find+rm: $ratio_rm" awk -v r="$ratio_rm" 'BEGIN { exit !(r <= 0.7) }'
# A subfolder is opened with openat2 where the system has it (it tells a mount).
listed=$(($(calls openat "$t") + $(calls openat2 "$t") - $(calls openat "$e") - $(calls openat2 "$e") + 1))
check "each folder opened once: $listed of $folders" [ "$listed" -eq "$folders" ]
check "getdents64 as the one-listing floor: $(calls getdents64 "$t") vs $(calls getdents64 "$work/strace.floor")" \
  [ "$(calls getdents64 "$t")" -eq "$(calls getdents64 "$work/strace.floor")" ]
check "no rewinding of a listing: $(calls lseek "$t") lseek" [ "$(calls lseek "$t")" -eq 0 ]
check "one unlinkat per deleted entry: $(calls unlinkat "$t") for $deleted" [ "$(calls unlinkat "$t")" -eq "$deleted" ]
stats=$(($(stat_calls "$t") - $(stat_calls "$e")))
check "stat calls only per folder (fdopendir, .tarnwick-keep) and per link: $stats <= 2 x $folders + $links" \
  [ "$stats" -le $((2 * folders + links)) ]
rss_default=$(peak "$work/rss.tarnwick")
rss_walk=$(peak "$work/rss.walk")
rss_empty=$(peak "$work/rss.empty")
rss_log=$(peak "$work/rss.logfile")
check "memory without kept lines flat: ${rss_default} KB default, ${rss_walk} KB walk-only, ${rss_empty} KB empty" \
  [ $((rss_default - rss_empty)) -le 2048 -a $((rss_walk - rss_empty)) -le 2048 ]
check "memory with --log-file within 3x the log: $((rss_log - rss_empty)) KB for $((log_bytes / 1024)) KB" \
  [ $((rss_log - rss_empty)) -le $((3 * log_bytes / 1024)) ]
exit $status
