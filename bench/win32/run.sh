#!/usr/bin/env bash
# The Windows side of the cleaning benchmark (not a test; CI never runs it).
#
# Under Wine, on an Xvfb display, on fresh copies of bench/make_workspace.py's
# tree at N, 2N and 4N entries (symbolic links taken out: under Wine a
# DeleteFileA on a link to a file deletes its target, so the plain walker
# and the program could not make the same deletions on them):
#   plain, checked-once, checked
#            bench/win32/walker.c, the same listing and deletions with no
#            log; plain with DeleteFileA/RemoveDirectoryA, checked with the
#            very calls of the program's safety checks, checked-once with
#            one open per entry acted on (see walker.c);
#   dialog   the real Tarnwick.exe, driven by bench/win32/driver.c through
#            its window messages: run time from the click on "Start
#            &Cleaning" until its handler returns;
#   dialog-log  the same with "&Log to a file" ticked; the walk and the
#            log-file step are timed apart.
# Every run's remaining tree is compared with the generator's list of what
# must stay, every run's line count with the reference, and every
# "Cleaning Log.txt" byte for byte with the lines a walker writes for the
# same tree. Prints the medians, the ratios (in each round, to the
# walker in the same round), the time per entry at each size, the list box
# step on its own (listbox_fill.c), and the cost of single calls
# (callcost.c).
#
# usage: bench/win32/run.sh [--entries N] [--sizes "1 2 4"] [--reps N] [--seed N]
#                           [--exe TARNWICK_EXE] [--out DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=$(dirname "$here")
repo=$(dirname "$bench")
entries=145000
sizes="1 2 4"
reps=3
seed=1
exe=
out=$bench/out/win32
usage="usage: bench/win32/run.sh [--entries N] [--sizes \"1 2 4\"] [--reps N] [--seed N] [--exe TARNWICK_EXE] [--out DIR]"
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --entries) entries=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --reps) reps=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

fail() { echo "BENCHMARK FAILED: $*" >&2; exit 1; }
for tool in python3 wine wineserver xvfb-run i686-w64-mingw32-gcc cmake ninja tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# One X display of our own for the whole benchmark.
if [ -z "${TARNWICK_BENCH_XVFB:-}" ]; then
  TARNWICK_BENCH_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "${args[@]}"
fi

# --- build -------------------------------------------------------------------
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ -z "$exe" ]; then
  build=$repo/build/bench-windows
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build "$build" --target Tarnwick -j8 >/dev/null || fail "Tarnwick.exe does not build"
  exe=$build/app/Tarnwick.exe
fi
[ -f "$exe" ] || fail "no $exe"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
cc=(i686-w64-mingw32-gcc -O2 -Wall -Wextra -static)
for program in walker driver callcost listbox_fill; do
  "${cc[@]}" -o "$out/$program.exe" "$here/$program.c" -lpsapi
done

# --- Wine: a prefix of our own, one server for the whole benchmark -------------
export TARNWICK_WINEPREFIX=${TARNWICK_WINEPREFIX:-$out/wineprefix}
export WINEPREFIX=$TARNWICK_WINEPREFIX
wine_run() { "$repo/tools/wine-run.sh" "$@"; }
wineserver -k 2>/dev/null || true
wine_run cmd /c exit </dev/null >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p  # stays until the end: no server start inside a measurement
trap 'wineserver -k 2>/dev/null || true' EXIT
wine_run cmd /c exit </dev/null >/dev/null 2>&1

winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# --- trees ---------------------------------------------------------------------
work=$out/work
rm -rf "$work"
mkdir -p "$work"
touch "$work/BENCH-SCRATCH"  # driver.c cleans only trees beside this file
run=$work/run
logcwd=$work/logcwd
mkdir -p "$logcwd"
listing() { (cd "$1" && LC_ALL=C find . -mindepth 1 -printf '%y %P\n' | LC_ALL=C sort); }
fresh_copy() {  # fresh_copy SIZE
  rm -rf "$run"
  mkdir "$run"
  tar -C "$work/master.$1" -cf - . | tar -C "$run" -xf -
  sync
}
verify() {  # verify SIZE WHO
  listing "$run" >"$work/remaining.txt"
  if ! cmp -s "$work/remaining.txt" "$work/expected.$1"; then
    diff "$work/expected.$1" "$work/remaining.txt" | head -20 >&2
    fail "$2 left a different tree than expected at size $1"
  fi
}

declare -A size_entries size_lines
for f in $sizes; do
  n=$((entries * f))
  echo "generating $n entries (seed $seed)..."
  python3 "$bench/make_workspace.py" --seed "$seed" --entries "$n" "$work/master.$f" "$work/expected-links.$f" >/dev/null
  find "$work/master.$f" -type l -delete
  grep -v '^l ' "$work/expected-links.$f" >"$work/expected.$f"
  size_entries[$f]=$(listing "$work/master.$f" | wc -l)
  # The reference lines: a walker run, checked, untimed.
  fresh_copy "$f"
  wine_run "$out/walker.exe" plain "$(winpath "$run")" "$(winpath "$work/lines.$f")" >/dev/null
  verify "$f" "the reference walk"
  size_lines[$f]=$(wc -l <"$work/lines.$f")
  echo "  ${size_entries[$f]} entries without links; the log gets ${size_lines[$f]} lines"
done

# --- one timed run ---------------------------------------------------------------
times=$work/times.txt
: >"$times"
cleaners=(plain checked-once checked dialog dialog-log)
clean() {  # clean SIZE ROUND CLEANER: one timed run, checked; appends to $times
  local f=$1 round=$2 name=$3 result
  fresh_copy "$f"
  case $name in
    dialog) result=$(wine_run "$out/driver.exe" "$exe" "$(winpath "$run")" "$(winpath "$logcwd")") ;;
    dialog-log) result=$(wine_run "$out/driver.exe" "$exe" "$(winpath "$run")" "$(winpath "$logcwd")" --log-file) ;;
    *) result=$(wine_run "$out/walker.exe" "$name" "$(winpath "$run")") ;;
  esac
  verify "$f" "$name"
  set -- ${result//$'\r'/}
  case $name in
    dialog*)
      [ "$4" -eq "${size_lines[$f]}" ] || fail "the list box holds $4 rows, the log should have ${size_lines[$f]}"
      if [ "$name" = dialog-log ]; then
        cmp -s "$logcwd/Cleaning Log.txt" "$work/lines.$f" || fail "\"Cleaning Log.txt\" is not the walker's lines"
      fi
      # size round cleaner seconds rows peak_kb close_s walk_s logfile_s
      echo "$f $round $name $2 $4 $5 $6 $7 $8" >>"$times" ;;
    *)
      [ "$5" -eq "${size_lines[$f]}" ] || fail "$name counted $5 lines, the log should have ${size_lines[$f]}"
      echo "$f $round $name $2" >>"$times" ;;
  esac
  echo "$2"
}

echo "timing $reps rounds per size (each run on a fresh copy, order rotated per round)..."
for f in $sizes; do
  for ((round = 0; round < reps; round++)); do
    line="  size ${size_entries[$f]}, round $((round + 1)):"
    count=${#cleaners[@]}
    for ((i = 0; i < count; i++)); do
      name=${cleaners[(i + round) % count]}
      line+=" $name $(clean "$f" "$round" "$name")"
    done
    echo "$line"
  done
done

# --- the list box and single calls on their own ----------------------------------
largest=${sizes##* }
rows=${size_lines[$largest]}
echo "filling a list box with $rows rows, alone..."
wine_run "$out/listbox_fill.exe" "$rows" $(((rows + 11) / 12)) | tr -d "\r" >"$work/listbox.txt"
wine_run "$out/listbox_fill.exe" "$rows" $(((rows + 11) / 12)) reserve | tr -d "\r" >"$work/listbox-reserve.txt"
wine_run "$out/listbox_fill.exe" 1000 1000 redraw | tr -d "\r" >"$work/listbox-redraw.txt"
probe=$(cd "$work/master.$largest" && find . -type f -name '*.cpp' -print -quit)
wine_run "$out/callcost.exe" "$(winpath "$work/master.$largest/${probe#./}")" 2000 | tr -d "\r" >"$work/callcost.txt"

# --- report -------------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); print (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'; }
col() {  # col SIZE CLEANER FIELD: that field of every round
  awk -v f="$1" -v c="$2" -v k="$3" '$1 == f && $3 == c { print $k }' "$times"
}
med() { col "$1" "$2" "${3:-4}" | median; }
# The median over rounds of A's time / B's time in the same round.
round_ratio() {  # round_ratio SIZE A B
  awk -v f="$1" -v a="$2" -v b="$3" '$1 == f && $3 == a { x[$2] = $4 } $1 == f && $3 == b { y[$2] = $4 }
    END { for (r in x) if (r in y) print x[r] / y[r] }' "$times" | median
}
calc() { awk "BEGIN { printf \"%.6g\", $1 }"; }
two() { printf '%.2f' "$1"; }

echo
echo "== wall time, median of $reps rounds (seconds), and microseconds per entry =="
printf '%-16s' cleaner
for f in $sizes; do printf ' %12s %7s' "${size_entries[$f]}" "us/ent"; done
echo
for name in "${cleaners[@]}"; do
  printf '%-16s' "$name"
  for f in $sizes; do
    m=$(med "$f" "$name")
    printf ' %12.3f %7.1f' "$m" "$(calc "$m / ${size_entries[$f]} * 1e6")"
  done
  echo
done
printf '%-16s' "log lines"
for f in $sizes; do printf ' %12s %7s' "${size_lines[$f]}" ""; done
echo

echo
echo "== the dialog's run against the walkers (median of the per-round ratios) =="
printf '%-36s' ratio; for f in $sizes; do printf ' %10s' "${size_entries[$f]}"; done; echo
for pair in "dialog checked" "dialog plain" "dialog checked-once" "checked plain" "checked-once plain" \
  "dialog-log dialog"; do
  set -- $pair
  printf '%-36s' "$1 / $2"
  for f in $sizes; do printf ' %10.3f' "$(round_ratio "$f" "$1" "$2")"; done
  echo
done

echo
echo "== the dialog's run in parts (median seconds) =="
printf '%-36s' part; for f in $sizes; do printf ' %10s' "${size_entries[$f]}"; done; echo
for part in "walk (log file ticked)|dialog-log|8" "log-file step|dialog-log|9" "closing the dialog afterwards|dialog|7"; do
  IFS='|' read -r what name field <<<"$part"
  printf '%-36s' "$what"
  for f in $sizes; do printf ' %10.3f' "$(med "$f" "$name" "$field")"; done
  echo
done
printf '%-36s' "log-file step, us per line"
for f in $sizes; do printf ' %10.2f' "$(calc "$(med "$f" dialog-log 9) / ${size_lines[$f]} * 1e6")"; done; echo
printf '%-36s' "dialog - checked, us per line"
for f in $sizes; do
  printf ' %10.2f' "$(calc "($(med "$f" dialog) - $(med "$f" checked)) / ${size_lines[$f]} * 1e6")"
done; echo
printf '%-36s' "peak working set (MB)"
for f in $sizes; do printf ' %10.1f' "$(calc "$(med "$f" dialog 6) / 1024")"; done; echo
printf '%-36s' "log file (MB)"
for f in $sizes; do printf ' %10.1f' "$(calc "$(wc -c <"$work/lines.$f") / 1048576")"; done; echo

echo
echo "== the list box alone: $rows rows added with LB_ADDSTRING, redraw off (ms per slice) =="
awk 'FNR == NR { reserve[FNR] = $2; next }
  FNR == 1 { printf "%8s %9s %9s %22s\n", "rows", "add_ms", "read_ms", "add_ms, room reserved" }
  FNR > 1 && $1 != "total" { printf "%8s %9s %9s %22s\n", $1, $2, $3, reserve[FNR] }
  $1 == "total" { printf "all rows: adding %s s, reading back %s s, destroying the box %s s\n", $3, $4, $6 }' \
  "$work/listbox-reserve.txt" "$work/listbox.txt"
awk '$1 == "total" { printf "with redraw left on while adding: %.2f ms a row (%d rows)\n", $3 / $2 * 1000, $2 }' \
  "$work/listbox-redraw.txt"
lb_first=$(awk 'NR == 2 { print $2 }' "$work/listbox.txt")
lb_total=$(awk '$1 == "total" { print $3 }' "$work/listbox.txt")
lb_slices=$(awk 'NR > 1 && $1 != "total"' "$work/listbox.txt" | wc -l)
lb_growing=$(calc "$lb_total - $lb_slices * $lb_first / 1000")

echo
echo "== single calls under Wine (mean of 2000) =="
cat "$work/callcost.txt"

echo
echo "== targets =="
status=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1; shift
  if "$@"; then echo "  ok    $what"; else echo "  MISS  $what"; status=1; fi
}
within() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 == a && a <= b) }'; }
first=${sizes%% *}
for f in $sizes; do
  r=$(round_ratio "$f" dialog checked)
  check "at ${size_entries[$f]} entries the dialog's run within 1.5x the walker making the same calls: $(two "$r")" \
    within "$r" 1.5
  r=$(round_ratio "$f" dialog plain)
  check "at ${size_entries[$f]} entries the dialog's run within 1.5x the plain DeleteFileA walker: $(two "$r")" \
    within "$r" 1.5
done
per_entry() { calc "$(med "$1" "$2") / ${size_entries[$1]}"; }
for name in "${cleaners[@]}"; do
  g=$(calc "$(per_entry "$largest" "$name") / $(per_entry "$first" "$name")")
  check "$name: time per entry at ${size_entries[$largest]} entries within 1.25x of that at ${size_entries[$first]}: $(two "$g")" \
    within "$g" 1.25
done
per_line() { calc "$(med "$1" dialog-log 9) / ${size_lines[$1]}"; }
g=$(calc "$(per_line "$largest") / $(per_line "$first")")
check "log-file step: time per line at ${size_lines[$largest]} lines within 1.25x of that at ${size_lines[$first]}: $(two "$g")" \
  within "$g" 1.25
share=$(calc "$lb_growing / $(med "$largest" dialog) * 100")
check "list box: adding $rows rows beyond the first slice's rate takes $(two "$lb_growing") s, under 1% of the run: $(two "$share")%" \
  within "$share" 1
exit $status
