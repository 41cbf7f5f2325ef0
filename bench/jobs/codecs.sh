# The two codecs, whole process: the archive's Lzw16 against compress, and
# compaction's -lh5- against jlha (encoding) and 7-Zip (decoding), on about
# 50 MB each (4 MB under --quick). Sourced by bench/compare.sh.
mb=50
[ "$QUICK" = 1 ] && mb=4
quota=$((mb << 20))
# The first bytes of the files of some folders, in a fixed order.
take() {
  local bytes=$1 pattern=$2
  shift 2
  find "$@" -type f -name "$pattern" -size +1k 2>/dev/null | LC_ALL=C sort |
    xargs cat 2>/dev/null | head -c "$bytes"
}
# Lzw16: text, executables and libraries, and already-compressed data.
{
  take $((quota * 2 / 5)) '*.h' /usr/include
  take $((quota * 2 / 5)) '*' /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1
  take $((quota / 5)) '*.gz' /usr/share/man
} >mixed
# -lh5-: what the compaction benchmark codes (executables, libraries,
# documentation, headers), as one file.
{
  take $((quota * 18 / 50)) '*' /usr/bin -maxdepth 1
  take $((quota * 12 / 50)) '*' /usr/lib/x86_64-linux-gnu -maxdepth 1
  take $((quota * 6 / 50)) '*' /usr/share/doc
  take $((quota * 14 / 50)) '*.h' /usr/include
} >corpus
"$TVSTD" compact -o corpus.cmp corpus
jlha ao5q peer.lzh corpus >/dev/null

bench_job "Lzw16 compress ${mb} MB mixed (vs compress)" 1.23 \
  "$TVSTD zip create --force out.zip mixed" "compress -c mixed >out.Z" 2.0
bench_job "-lh5- decode ${mb} MB (vs 7zz x)" 1.03 \
  "$TVSTD uncompact --force -o out corpus.cmp" "7zz x -y -so peer.lzh >out" 1.5
bench_job "-lh5- encode ${mb} MB (vs jlha a)" - \
  "$TVSTD compact --force -o out.cmp corpus" "rm -f p.lzh && jlha ao5q p.lzh corpus" 3.0
ours=$(stat -c %s corpus.cmp)
peer=$(stat -c %s peer.lzh)
bench_note "-lh5- size: ours $ours, jlha $peer bytes ($(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.4f", a / b }') of jlha's; goal <= 0.99)"
"$TVSTD" zip create --force out.zip mixed
bench_note "Lzw16 size: archive $(stat -c %s out.zip), compress $(compress -c mixed | wc -c) bytes"
