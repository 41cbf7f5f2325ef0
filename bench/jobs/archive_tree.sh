# Job of bench/compare.sh: archives of many small files, whole process,
# `tvstd zip` against zip and unzip. Sourced with TVSTD, WORK and RUNS set;
# commands run from $WORK. Every run extracts into a folder of its own, made
# by the command itself (mktemp), so that no run overwrites another's files
# and no removal is timed; compare.sh removes $WORK afterwards.
tree_maker="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/bench/make_tree.py"
(
  cd "$WORK"
  python3 "$tree_maker" tree 12926 1870 236 >/dev/null
  python3 "$tree_maker" flat4k 4000 4000 8 --flat >/dev/null
  python3 "$tree_maker" flat8k 8000 8000 16 --flat >/dev/null
  python3 "$tree_maker" one4k 4000 1 8 >/dev/null
  python3 "$tree_maker" one8k 8000 1 16 >/dev/null
  for t in tree flat4k flat8k one4k one8k; do
    "$TVSTD" -q zip create -r "$t.tvz" "$t"
    zip -q -r "$t.zip" "$t"
  done
)

bench_job "extract a tree of 12,926 files in 1,870 folders (236 MB)" 0.30 \
  "$TVSTD -q zip extract tree.tvz -d \$(mktemp -d -p .)" \
  "unzip -q tree.zip -d \$(mktemp -d -p .)"
bench_job "extract 4,000 folders of one file" 0.034 \
  "$TVSTD -q zip extract flat4k.tvz -d \$(mktemp -d -p .)" \
  "unzip -q flat4k.zip -d \$(mktemp -d -p .)"
bench_job "create from the same tree" 0.72 \
  "rm -f c.tvz && $TVSTD -q zip create -r c.tvz tree" \
  "rm -f c.zip && zip -q -r c.zip tree"
bench_job "create from 4,000 folders of one file" 0.059 \
  "rm -f c4.tvz && $TVSTD -q zip create -r c4.tvz flat4k" \
  "rm -f c4.zip && zip -q -r c4.zip flat4k"

# Linearity: the time of our own command when the folders, or the files of one
# folder, double (at most 2.2 is the goal; 2 is linear).
archive_tree_median() {
  local times=() i t0 t1
  for ((i = 0; i < ${RUNS:-5}; i++)); do
    t0=$(date +%s%N)
    (cd "$WORK" && eval "$1") >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($((t1 - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((${#times[@]} + 1) / 2))p"
}
archive_tree_doubling() {
  local small big
  small=$(archive_tree_median "${1//NN/4k}")
  big=$(archive_tree_median "${1//NN/8k}")
  awk -v s="$small" -v b="$big" 'BEGIN { printf "%.2f", b / s }'
}
bench_note "tvstd time per doubling (goal <= 2.2): \
extract folders $(archive_tree_doubling "$TVSTD -q zip extract flatNN.tvz -d \$(mktemp -d -p .)"), \
extract files of one folder $(archive_tree_doubling "$TVSTD -q zip extract oneNN.tvz -d \$(mktemp -d -p .)"), \
create folders $(archive_tree_doubling "rm -f cNN.tvz && $TVSTD -q zip create -r cNN.tvz flatNN"), \
create files of one folder $(archive_tree_doubling "rm -f oNN.tvz && $TVSTD -q zip create -r oNN.tvz oneNN")"
