# Workbooks, whole process: `tvstd xls dump` of a 60,000-row sheet of ten
# columns (10,000 under --quick) to CSV, against xlrd (Python) and the npm
# package xlsx (node) writing the same sheet as CSV, and the peak memory of
# each. Sourced by bench/compare.sh. The workbook generator needs only
# headers: it is compiled here. The peers need python3-xlrd and
# `npm install --prefix bench/xls_peer`; a missing one leaves its row out.
root=${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
rows=60000
[ "$QUICK" = 1 ] && rows=10000
${CXX:-g++} -O2 -std=c++20 -I"$root/tests" -I"$root/src" -I"$root/include" \
  "$root/bench/xls_make_workbook.cpp" -o "$WORK/make_workbook"
"$WORK/make_workbook" "$rows" "$WORK/book.xls"
ours="$TVSTD xls dump book.xls >ours.csv"
peak() { /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -n 1; }
if /usr/bin/python3 -c 'import xlrd' 2>/dev/null; then
  xlrd="/usr/bin/python3 $root/bench/xls_peer/dump.py book.xls >xlrd.csv"
  bench_job "xls dump $rows x 10 cells (vs xlrd)" 1.32 "$ours" "$xlrd" 5
  if [ -x /usr/bin/time ]; then
    a=$(cd "$WORK" && peak "$ours")
    b=$(cd "$WORK" && peak "$xlrd")
    bench_note "xls dump peak memory: ours $((a / 1024)) MB, xlrd $((b / 1024)) MB ($(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }') of xlrd's; today 2.03, goal <= 1)"
  fi
else
  bench_note "xls dump vs xlrd: skipped (python3-xlrd is not installed)"
fi
if command -v node >/dev/null && [ -f "$root/bench/xls_peer/node_modules/xlsx/package.json" ]; then
  bench_job "xls dump $rows x 10 cells (vs xlsx, node)" 4.88 "$ours" \
    "node $root/bench/xls_peer/dump.js book.xls >xlsx.csv" 20
else
  bench_note "xls dump vs xlsx: skipped (npm install --prefix bench/xls_peer)"
fi
