# Memory zones held in memory: adding, sorting, searching and browsing
# 250,000 and 1,000,000 elements (integer keys and 16-character texts; 40,000
# and 160,000 under --quick), from bench/memzone_bench.cpp, built by the bench
# preset. The lines are notes: each phase's growth in time for four times the
# elements (search and browse should stay within 5). Sourced by
# bench/compare.sh.
n=1000000
[ "$QUICK" = 1 ] && n=160000
prog=$(bench_program memzone_bench)
out=$(TMPDIR="$WORK" TVSTD_BENCH_ELEMENTS=$n "$prog" --benchmark_filter=memory 2>/dev/null)
echo "$out" | awk -v q="$((n / 4))" -v n="$n" '/\/memory +n / {
  g = ""
  for (i = 1; i <= NF; i++) if ($i == "search" || $i == "browse") g = g sprintf(" %s x%s", $i, $(i + 1))
  for (i = 1; i <= NF; i++) if ($i == "add" || $i == "sort") g = g sprintf(" %s x%s", $i, $(i + 1))
  printf "memory zones, %s keys %d -> %d:%s (today search and browse x7.6-12.4; goal <= 5)\n", $1, q, n, g
}' | while IFS= read -r line; do bench_note "$line"; done
