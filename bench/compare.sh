#!/usr/bin/env bash
# Whole-process comparison of tvstd against the tools a user would otherwise
# pick. Runs every job file bench/jobs/NAME.sh (or the ones named), prints one
# table of ratios and draws it as a bar chart (gnuplot PNG, the peer at 1.0).
#
#   bench/compare.sh [--quick] [--chart FILE | --no-chart] [NAME ...]
#
# A job file is sourced from a scratch folder of its own with these set:
#   TVSTD  the tvstd tool        TVHOST  the reference host
#   BUILD  the native build      WORK    the job's scratch folder (removed after)
#   RUNS   runs per command      QUICK   1 under --quick (use small inputs)
# and `bench_program NAME` gives the path of a program of bench/ (built by the
# bench preset when missing).
# It prepares its inputs in $WORK and calls, once per row,
#   bench_job "label" "today" "our command" "peer command" ["goal"]
# where both commands are shell lines run from $WORK, "today" is the ratio
# before the speed work (or "-") and "goal" the ratio to reach (optional);
#   bench_note "text"
# adds a line under the table. Runs alternate (ours, peer, peer, ours, ...)
# after one warm-up each; the ratio is the peer's median time over ours, so
# above 1 we are faster.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUICK=0
CHART=$PWD/compare.png
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) QUICK=1 ;;
    --chart) CHART=$2; shift ;;
    --no-chart) CHART= ;;
    -h | --help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) names+=("$1") ;;
  esac
  shift
done
if [ "$QUICK" = 1 ]; then RUNS=${RUNS:-1}; else RUNS=${RUNS:-5}; fi
export QUICK RUNS

BUILD=${BUILD:-$ROOT/build/native}
if [ ! -x "$BUILD/tvstd" ] || [ ! -x "$BUILD/tvhost" ]; then
  echo "building tvstd and tvhost in $BUILD" >&2
  [ -f "$BUILD/CMakeCache.txt" ] || cmake --preset native -S "$ROOT" >&2
  cmake --build "$BUILD" -j4 --target tvstd tvhost >&2
fi
TVSTD=$BUILD/tvstd
TVHOST=$BUILD/tvhost
export TVSTD TVHOST BUILD

# The in-process benchmark programs a job runs come from the bench preset's
# build (BENCH_BUILD), made here when missing: one recipe for them, CMake's.
BENCH_BUILD=${BENCH_BUILD:-$ROOT/build/bench}
bench_program() {
  if [ ! -x "$BENCH_BUILD/bench/$1" ]; then
    echo "building $1 in $BENCH_BUILD" >&2
    [ -f "$BENCH_BUILD/CMakeCache.txt" ] || cmake --preset bench -S "$ROOT" >&2
    cmake --build "$BENCH_BUILD" -j4 --target "$1" >&2
  fi
  echo "$BENCH_BUILD/bench/$1"
}

TOP=$(mktemp -d "${TMPDIR:-/tmp}/tvstd-compare.XXXXXX")
trap 'rm -rf "$TOP"' EXIT
RESULTS=$TOP/results.tsv
NOTES=$TOP/notes.txt
: >"$RESULTS"
: >"$NOTES"

# Seconds (with microseconds) one run of a shell line takes, from $WORK.
# Output goes to files of the job's own; a failing command fails the row.
time_once() {
  local start end
  start=$EPOCHREALTIME
  (cd "$WORK" && bash -c "$1") >"$TOP/last.out" 2>"$TOP/last.err" || return 1
  end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

bench_job() {
  local label=$1 today=$2 ours=$3 peer=$4 goal=${5:--}
  local a=() b=() t i side
  printf '  %-52s' "$label" >&2
  if ! time_once "$ours" >/dev/null || ! time_once "$peer" >/dev/null; then
    printf 'failed: %s\n' "$(tail -n 3 "$TOP/last.err" | tr '\n' ' ')" >&2
    printf '%s\t%s\tfailed\t-\t-\t%s\n' "$label" "$today" "$goal" >>"$RESULTS"
    return 0
  fi
  local order
  for ((i = 0; i < RUNS; i++)); do
    if ((i % 2 == 0)); then order="a b"; else order="b a"; fi
    for side in $order; do
      if [ "$side" = a ]; then t=$(time_once "$ours") || break 2; a+=("$t")
      else t=$(time_once "$peer") || break 2; b+=("$t"); fi
    done
  done
  if [ ${#a[@]} -lt "$RUNS" ] || [ ${#b[@]} -lt "$RUNS" ]; then
    printf 'failed in a timed run: %s\n' "$(tail -n 3 "$TOP/last.err" | tr '\n' ' ')" >&2
    printf '%s\t%s\tfailed\t-\t-\t%s\n' "$label" "$today" "$goal" >>"$RESULTS"
    return 0
  fi
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  local ratio
  ratio=$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')
  printf '%5sx  (ours %.3fs, peer %.3fs)\n' "$ratio" "$ma" "$mb" >&2
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$today" "$ratio" "$ma" "$mb" "$goal" >>"$RESULTS"
}

bench_note() { printf '%s\n' "$*" >>"$NOTES"; }

if [ ${#names[@]} -eq 0 ]; then
  for f in "$ROOT"/bench/jobs/*.sh; do [ -e "$f" ] && names+=("$(basename "$f" .sh)"); done
fi
for name in "${names[@]}"; do
  job=$ROOT/bench/jobs/$name.sh
  [ -f "$job" ] || { echo "compare.sh: no job $job" >&2; exit 2; }
  echo "$name:" >&2
  WORK=$TOP/work-$name
  mkdir -p "$WORK"
  # Each job in a subshell: its variables and a failure stay its own.
  (
    cd "$WORK"
    export WORK
    # shellcheck source=/dev/null
    source "$job"
  ) || echo "  (job $name stopped early)" >&2
  rm -rf "$WORK"
done

echo
awk -F'\t' '
  BEGIN { printf "| %-52s | %7s | %7s | %6s | %s\n", "job (ours / peer, throughput)", "today", "now", "goal", "";
          printf "|%s|%s|%s|%s|\n", "------------------------------------------------------", "---------", "---------", "--------" }
  { met = ""
    if ($6 != "-" && $3 != "failed") met = ($3 + 0 >= $6 + 0) ? "met" : "NOT met"
    printf "| %-52s | %7s | %7s | %6s | %s\n", $1, ($2 == "-" ? "-" : $2 "x"),
           ($3 == "failed" ? "failed" : $3 "x"), ($6 == "-" ? "-" : ">=" $6), met }' "$RESULTS"
if [ -s "$NOTES" ]; then echo; cat "$NOTES"; fi

if [ -n "$CHART" ] && [ -s "$RESULTS" ]; then
  if command -v gnuplot >/dev/null; then
    awk -F'\t' '$3 != "failed" { t = ($2 == "-" ? "NaN" : $2 + 0); printf "\"%s\" %s %s\n", $1, t, $3 }' \
      "$RESULTS" >"$TOP/chart.dat"
    rows=$(wc -l <"$TOP/chart.dat")
    gnuplot <<EOF
set terminal pngcairo size $((400 + 60 * rows)),720 noenhanced font ",10"
set output "$CHART"
set title "tvstd against the peers, whole process (throughput ratio, peer = 1.0)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.8 border -1
set boxwidth 0.9
set xtics rotate by -40 scale 0
set bmargin 14
set ylabel "ours / peer"
set yrange [0:*]
set grid ytics
set key outside top center horizontal
set offsets 0, 0, graph 0.05, 0
set arrow from graph 0, first 1 to graph 1, first 1 nohead lw 2 lc rgb "black" dt 2
plot "$TOP/chart.dat" using 2:xtic(1) title "before" lc rgb "#bbbbbb", \
     "" using 3 title "now" lc rgb "#3070c0"
EOF
    echo "chart: $CHART"
  else
    echo "no gnuplot: chart not drawn" >&2
  fi
fi
