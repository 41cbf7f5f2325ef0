# The registry, in the database store: value writes, and the key walk at
# 2,500 and 10,000 keys (500 and 2,000 under --quick), from
# bench/registry_perf.cpp, compiled here against the native build's core
# library. No other program keeps this store: the lines are notes (the growth
# of the walk for four times the keys, 4 when linear; writes per second
# against the goal). Sourced by bench/compare.sh.
root=${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
keys=10000
values=100000
[ "$QUICK" = 1 ] && keys=2000 values=20000
${CXX:-g++} -O2 -std=c++20 -I"$root/src" -I"$root/include" -I"$root/tests" \
  "$root/bench/registry_perf.cpp" "$BUILD/libtvstd_core.a" -lsqlite3 -lpthread -ldl \
  -o "$WORK/registry_perf"
out=$(TVSTD_REGISTRY="$WORK/registry.db" TVSTD_BENCH_N=$values TVSTD_BENCH_KEYS=$keys \
  "$WORK/registry_perf")
growth=$(echo "$out" | sed -n 's/^walk time for .*: \([0-9.]*\) (linear.*/\1/p')
writes=$(echo "$out" | awk '$1 == "writes" && $3 == "in" { printf "%.0f", $6 }')
bench_note "registry walk $((keys / 4)) -> $keys keys: time x$growth (today x17.2; linear x4)"
bench_note "registry writes: $writes per second (goal >= 30000; each write its own transaction, WAL, synchronous=NORMAL)"
