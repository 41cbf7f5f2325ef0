#!/usr/bin/env bash
# Builds and runs every test: Linux (plain and with sanitizers), 32-bit Windows
# under Wine, and a short run of every fuzz target over its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
status=0
run() {
  echo "== $*"
  "$@" || status=1
}
for preset in native native-asan win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j"$jobs"
  run ctest --test-dir "build/$preset" --output-on-failure -j"$jobs"
done
# Benchmarks are run by hand; building them here keeps them compiling.
cmake --preset bench >/dev/null
run cmake --build build/bench -j"$jobs"
# Fuzz targets: a few seconds each, starting from the stored corpus.
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$jobs"
for f in build/fuzz/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  work=$(mktemp -d)
  # Every target's seeds are in tests/fixtures/<target>/corpus, which ctest
  # also replays; the fuzzer works on a copy.
  corpus=tests/fixtures/$name/corpus
  [ -d "$corpus" ] && find "$corpus" -maxdepth 1 -type f -exec cp {} "$work/" \;
  # A fixed seed and run count keep CI repeatable; FUZZ_RUNS=0 with FUZZ_SECONDS
  # fuzzes for a while by hand. Findings are kept in build/fuzz/findings.
  mkdir -p build/fuzz/findings
  run "$f" -seed=1 -runs="${FUZZ_RUNS:-20000}" -max_total_time="${FUZZ_SECONDS:-60}" \
    -rss_limit_mb=2048 -artifact_prefix=build/fuzz/findings/"$name"- "$work"
  rm -rf "$work"
done
exit $status
