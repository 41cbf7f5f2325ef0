# The two codecs, whole process: the archive's Lzw16 against compress, and
# compaction's -lh5- against jlha (encoding) and 7-Zip (decoding), on about
# 50 MB of mixed data (4 MB under --quick). Sourced by bench/compare.sh.
mb=50
[ "$QUICK" = 1 ] && mb=4
quota=$((mb << 20))
# Text, executables and libraries, already-compressed data, in a fixed order.
{
  find /usr/include -name '*.h' -type f | LC_ALL=C sort | xargs cat 2>/dev/null | head -c $((quota * 2 / 5))
  find /usr/bin /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size +8k | LC_ALL=C sort |
    xargs cat 2>/dev/null | head -c $((quota * 2 / 5))
  find /usr/share/man -name '*.gz' -type f | LC_ALL=C sort | xargs cat 2>/dev/null |
    head -c $((quota / 5))
} >corpus
"$TVSTD" compact -o corpus.cmp corpus
jlha ao5q peer.lzh corpus >/dev/null

bench_job "Lzw16 compress ${mb} MB mixed (vs compress)" 1.23 \
  "$TVSTD zip create --force out.zip corpus" "compress -c corpus >out.Z" 2.0
bench_job "-lh5- decode ${mb} MB (vs 7zz x)" 1.03 \
  "$TVSTD uncompact --force -o out corpus.cmp" "7zz x -y -so peer.lzh >out" 1.5
bench_job "-lh5- encode ${mb} MB (vs jlha a)" - \
  "$TVSTD compact --force -o out.cmp corpus" "rm -f p.lzh && jlha ao5q p.lzh corpus" 3.0
ours=$(stat -c %s corpus.cmp)
peer=$(stat -c %s peer.lzh)
"$TVSTD" zip create --force out.zip corpus
lzw=$(stat -c %s out.zip)
z=$(compress -c corpus | wc -c)
bench_note "-lh5- size: ours $ours, jlha $peer bytes ($(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.4f", a / b }') of jlha's; goal <= 0.99)"
bench_note "Lzw16 size: archive $lzw, compress $z bytes"
