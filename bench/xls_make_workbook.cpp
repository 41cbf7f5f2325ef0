// Writes the benchmark workbook: xls_make_workbook ROWS FILE. The xls job of
// bench/compare.sh compiles it on the spot (it needs only headers) and gives
// the file to tvstd and to the other readers.
#include <cstdio>
#include <cstdlib>

#include "xls_workbook.h"

int main(int argc, char** argv) {
  const int rows = argc == 3 ? std::atoi(argv[1]) : 0;
  if (rows < 1 || rows > 65535) {
    std::fprintf(stderr, "usage: xls_make_workbook ROWS FILE (1 to 65535 rows)\n");
    return 2;
  }
  xlstest::WriteFile(argv[2], xlsbench::WorkbookBytes(rows));
  return 0;
}
