# Many inputs at once: a folder of 200 archives exported to .zip with
# --jobs N (the processors) against --jobs 1; the ratio is the speed-up.
# Sourced by bench/compare.sh (TVSTD, WORK, RUNS set; bench_job, bench_note).

bridges_jobs=$(nproc 2> /dev/null || echo 4)
mkdir -p "$WORK/src" "$WORK/arcs"
# Two files per archive: text that codes well and bytes that do not.
for i in $(seq 1 40); do echo "line $i of the bridge benchmark, with words that repeat"; done \
  > "$WORK/src/line"
for i in $(seq 1 1500); do cat "$WORK/src/line"; done > "$WORK/src/text.txt"
head -c 200000 /dev/urandom > "$WORK/src/noise.bin"
(cd "$WORK/src" && "$TVSTD" -q zip create "$WORK/arcs/a000.arc" text.txt noise.bin)
for i in $(seq 1 199); do cp "$WORK/arcs/a000.arc" "$WORK/arcs/a$(printf %03d "$i").arc"; done

if "$TVSTD" zip export --help > /dev/null 2>&1 &&
  ! "$TVSTD" zip export "$WORK/arcs/a000.arc" "$WORK/probe.zip" 2>&1 | grep -q "not in this build"; then
  bench_job "zip export, 200 archives, --jobs $bridges_jobs vs 1" "-" \
    "\"$TVSTD\" -q zip export --force --jobs $bridges_jobs -d out-n arcs/*.arc" \
    "\"$TVSTD\" -q zip export --force --jobs 1 -d out-1 arcs/*.arc"
  bench_note "zip export: ratio = time with --jobs 1 / time with --jobs $bridges_jobs ($bridges_jobs processors)"
else
  bench_note "zip export: not in this build (no libarchive)"
fi
