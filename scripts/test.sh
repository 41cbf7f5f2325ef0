#!/usr/bin/env bash
# Builds and runs every test: Linux (plain and with sanitizers), 32-bit Windows
# under Wine, and a short run of every fuzz target over its corpus. The run
# leaves the temporary folder as it found it: everything it makes goes to a
# folder of its own there (ctest gives the tests one of each build tree's),
# which must be empty at the end, and a listing of the temporary folder taken
# before is compared with one taken after.
set -euo pipefail
cd "$(dirname "$0")/.."
real_tmp=${TMPDIR:-/tmp}
# The Wine and X servers the win32 tests start keep their sockets and locks
# there (a wineserver's socket folder is wine-XXXXXX), and compilers (the
# builds run with the machine's own temporary folder) their ccXXXXXX files;
# they are not the tests'.
listing() {
  ls -A "$real_tmp" | { grep -Ev '^(\.wine-[0-9]+|\.X[0-9]+-lock|\.X11-unix|wine-[A-Za-z0-9]{6}|cc[A-Za-z0-9]{6})$' || true; } | sort
}
before=$(listing)
run_tmp=$(mktemp -d "$real_tmp/tvstd-test-run.XXXXXX")
trap 'rm -rf "$run_tmp"' EXIT
scripts/setup.sh
jobs=$(nproc)
status=0
# Tests and fuzz runs get the run's temporary folder.
run() {
  echo "== $*"
  TMPDIR=$run_tmp "$@" || status=1
}
for preset in native native-asan win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build "build/$preset" -j"$jobs"
  run ctest --test-dir "build/$preset" --output-on-failure -j"$jobs"
done
# The native host on a display and sound driver of the test's own.
run tests/system/x11_acceptance.sh build/native
# The release packages, made from the build trees above: the .deb installed,
# used from the system paths and removed again, the ZIP used under Wine.
run tests/install/check_packages.sh
# The Python binding: installed offline from a copy of python/ into a folder
# of its own, then its tests against the native build's library and tvhost.
py=$(mktemp -d)
cp -r python "$py/src"
run env PIP_ROOT_USER_ACTION=ignore /usr/bin/python3 -m pip install -q --no-build-isolation \
  --no-index --no-cache-dir --disable-pip-version-check --target "$py/site" "$py/src"
run env PYTHONPATH="$py/site" PYTHONDONTWRITEBYTECODE=1 TVSTD_BUILD="$PWD/build/native" \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider --basetemp "$py/pytest" python/tests
rm -rf "$py"
# Benchmarks are run by hand; building them here keeps them compiling.
cmake --preset bench >/dev/null
echo "== cmake --build build/bench"
cmake --build build/bench -j"$jobs" || status=1
# Fuzz targets: a few seconds each, starting from the stored corpus.
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$jobs"
for f in build/fuzz/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  work=$(mktemp -d "$run_tmp/fuzz.XXXXXX")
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
# The wineserver started by the win32 tests keeps its socket folder here.
left=$(find "$run_tmp" -mindepth 1 -not -path "$run_tmp/wine-*" 2>/dev/null || true)
if [ -n "$left" ]; then
  echo "== left in the run's temporary folder:"
  echo "$left"
  status=1
fi
rm -rf "$run_tmp"
# What other programs of the machine make for a moment (compilers) is gone
# again after a short wait; what the run left stays. Other programs may be at
# work in the same folder (a CI runner, a second build): what is new there
# fails the run when it is named as the component's or the tests' files are,
# and is only reported otherwise.
new=$(comm -13 <(echo "$before") <(listing))
if [ -n "$new" ]; then
  sleep 5
  new=$(comm -13 <(echo "$before") <(listing))
fi
if [ -n "$new" ]; then
  echo "== new in $real_tmp since the run started:"
  echo "$new"
  ours=$(echo "$new" | grep -Ei '^(\.?tvstd|tv[a-z]|fio|xls_|zt|f_qtz|.*\.(tmp|db|arc|cmp)$)' || true)
  if [ -n "$ours" ]; then
    echo "== of which the run's own:"
    echo "$ours"
    status=1
  fi
fi
exit $status
