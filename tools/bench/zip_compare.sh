#!/usr/bin/env bash
# Creation and extraction of one corpus by `tvstd zip` and by zip/unzip and lha,
# and of a tree of many small files by `tvstd zip` and zip/unzip, in the same
# run, reported as ratios: speed as peer time / tvstd time (above 1, tvstd is
# faster), size as tvstd size / peer size. The whole table with medians of
# alternating runs is bench/compare.sh's (job bench/jobs/archive_tree.sh).
# Usage: zip_compare.sh TVSTD [MEGABYTES]   (default 200)
set -euo pipefail
tvstd=$(realpath "$1")
tree_maker="$(cd "$(dirname "$0")" && pwd)/make_tree.py"
mb=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The corpus: text-like files (words of a small vocabulary), program binaries
# of this machine, and incompressible noise, in a few directories.
python3 - "$mb" <<'PY'
import os, random, sys, glob
target = int(sys.argv[1]) << 20
rng = random.Random(1)
words = [w.encode() for w in "the archive entry block of data file part and name size 12345 zip\n".split(" ")]
binaries = [p for p in glob.glob("/usr/bin/*") if os.path.isfile(p) and os.path.getsize(p) > 65536][:400]
total = 0; i = 0
while total < target:
    d = "corpus/d%02d" % (i % 12); os.makedirs(d, exist_ok=True)
    kind = i % 4
    if kind < 2:
        n = rng.randint(20000, 3000000)
        data = b" ".join(rng.choice(words) for _ in range(n // 5))[:n]
    elif kind == 2 and binaries:
        data = open(binaries[i % len(binaries)], "rb").read()[:4000000]
    else:
        data = os.urandom(rng.randint(10000, 1000000))
    open("%s/f%05d" % (d, i), "wb").write(data)
    total += len(data); i += 1
print("corpus: %d files, %d bytes" % (i, total))
PY

now() { date +%s.%N; }
time_of() { local t0; t0=$(now); "$@" >/dev/null 2>&1; echo "$(now) - $t0" | bc; }

t_create=$(time_of "$tvstd" -q zip create -r t.tvz corpus)
t_zip=$(time_of zip -q -r z.zip corpus)
t_lha=$(time_of lha -aq l.lzh corpus)
mkdir x1 x2 x3
t_extract=$(time_of "$tvstd" -q zip extract t.tvz -d x1)
t_unzip=$(time_of unzip -q z.zip -d x2)
t_lhx=$(time_of bash -c "cd x3 && lha -xq ../l.lzh")
diff -r corpus x1/corpus >/dev/null && echo "tvstd extraction: identical"

s_t=$(stat -c %s t.tvz); s_z=$(stat -c %s z.zip); s_l=$(stat -c %s l.lzh)
ratio() { echo "scale=2; $1 / $2" | bc; }
printf 'create   tvstd %6.2fs  zip %6.2fs  lha %6.2fs   speed vs zip %sx, vs lha %sx\n' \
  "$t_create" "$t_zip" "$t_lha" "$(ratio "$t_zip" "$t_create")" "$(ratio "$t_lha" "$t_create")"
printf 'extract  tvstd %6.2fs  unzip %4.2fs  lha %6.2fs   speed vs unzip %sx, vs lha %sx\n' \
  "$t_extract" "$t_unzip" "$t_lhx" "$(ratio "$t_unzip" "$t_extract")" "$(ratio "$t_lhx" "$t_extract")"
printf 'size     tvstd %d  zip %d  lha %d   ratio vs zip %s, vs lha %s\n' \
  "$s_t" "$s_z" "$s_l" "$(ratio "$s_t" "$s_z")" "$(ratio "$s_t" "$s_l")"

# Many small files: 12,926 files in 1,870 folders.
python3 "$tree_maker" tree 12926 1870 236
t_tcreate=$(time_of "$tvstd" -q zip create -r tree.tvz tree)
t_tzip=$(time_of zip -q -r tree.zip tree)
mkdir y1 y2
t_textract=$(time_of "$tvstd" -q zip extract tree.tvz -d y1)
t_tunzip=$(time_of unzip -q tree.zip -d y2)
diff -r tree y1/tree >/dev/null && echo "tvstd tree extraction: identical"
printf 'tree create   tvstd %6.2fs  zip %6.2fs     speed vs zip %sx\n' \
  "$t_tcreate" "$t_tzip" "$(ratio "$t_tzip" "$t_tcreate")"
printf 'tree extract  tvstd %6.2fs  unzip %6.2fs   speed vs unzip %sx\n' \
  "$t_textract" "$t_tunzip" "$(ratio "$t_tunzip" "$t_textract")"
