# The registry, in the database store: value writes, and the key walk at
# 2,500 and 10,000 keys (500 and 2,000 under --quick), from
# bench/registry_perf.cpp, built by the bench preset. No other program keeps
# this store: the lines are notes (the growth of the walk for four times the
# keys, 4 when linear; writes per second against the goal). Sourced by
# bench/compare.sh.
keys=10000
values=100000
[ "$QUICK" = 1 ] && keys=2000 values=20000
prog=$(bench_program registry_perf)
out=$(TVSTD_REGISTRY="$WORK/registry.db" TVSTD_BENCH_N=$values TVSTD_BENCH_KEYS=$keys \
  "$prog")
growth=$(echo "$out" | sed -n 's/^walk time for .*: \([0-9.]*\) (linear.*/\1/p')
writes=$(echo "$out" | awk '$1 == "writes" && $3 == "in" { printf "%.0f", $6 }')
bench_note "registry walk $((keys / 4)) -> $keys keys: time x$growth (today x17.2; linear x4)"
bench_note "registry writes: $writes per second (goal >= 30000; each write its own transaction, WAL, synchronous=NORMAL)"
