// xls convert through libxlsxwriter: the sheet the reader builds from a
// workbook, its first row (the column titles) included, as an .xlsx workbook.
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "../../console.h"
#include "../bridge.h"
#include "../features.h"
#include "frame/cp1252.h"
#include "xls/workbook.h"

namespace fs = std::filesystem;

namespace tvstd::tool {
namespace {

using xls::CellRecord;
using xls::Workbook;

// Rows in order of appearance and the sorted columns, numbered as the xls
// functions number them (as xls dump shows them).
struct Sheet {
  // A row number gets a new place whenever it differs from the record before it, so position in
  // this list, not the stored number, is the row of the result.
  std::vector<uint16_t> rows;
  // Sorted, without duplicates, and at most xls::kMaxColumns long.
  std::vector<uint16_t> columns;
  // Keyed by row in the high 16 bits and column in the low 16: row 2, column 3 is 131075. The
  // records are not owned, so a Sheet must not outlive its Workbook.
  std::map<uint32_t, const CellRecord*> cells;
};

Sheet MapSheet(const Workbook& w) {
  Sheet s;
  bool first = true;
  uint16_t previous = 0;
  for (const CellRecord* c : w.Cells()) {
    // The flag is needed because a first record in row 0 would equal the starting value of
    // previous and its row would be lost.
    if (first || c->row_ != previous) s.rows.push_back(c->row_);
    first = false;
    previous = c->row_;
    // emplace keeps the first record when two share a row and column.
    s.cells.emplace((uint32_t{c->row_} << 16) | c->column_, c);
    auto it = std::lower_bound(s.columns.begin(), s.columns.end(), c->column_);
    // Once the list is full, a cell in a new column stays in cells but is never looked up by
    // Convert.
    if ((it == s.columns.end() || *it != c->column_) && s.columns.size() < xls::kMaxColumns)
      s.columns.insert(it, c->column_);
  }
  return s;
}

bool IsNumber(const std::string& t, double* value) {
  // strtod also reads hexadecimal, "nan" and "inf", which would turn a text such as "0x10" into
  // 16. Refusing their letters leaves plain decimals and exponents such as "1e5".
  if (t.empty() || t.find_first_of("xXnNiI") != std::string::npos) return false;
  char* end = nullptr;
  *value = std::strtod(t.c_str(), &end);
  // The whole text must be used up, so "12 kg" stays text, and so does "1e999", which overflows to
  // infinity.
  return end && *end == '\0' && std::isfinite(*value);
}

// "dd/mm/yyyy" and "hh:mm:ss" (or "hh:mm") as the reader gives them.
bool ParseDate(const std::string& t, lxw_datetime* d) {
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return false;
  *d = {};
  // atoi gives 0 for a part without leading digits, which the range check then refuses.
  // "05/11/1999" is day 5, month 11.
  d->day = std::atoi(t.substr(0, 2).c_str());
  d->month = std::atoi(t.substr(3, 2).c_str());
  d->year = std::atoi(t.substr(6, 4).c_str());
  return d->year > 0 && d->month >= 1 && d->month <= 12 && d->day >= 1 && d->day <= 31;
}

bool ParseTime(const std::string& t, lxw_datetime* d) {
  // The length is tested first so that the separators can be indexed; position 5 exists only in
  // the longer form. "14:30" gets 0 seconds.
  if ((t.size() != 8 && t.size() != 5) || t[2] != ':' || (t.size() == 8 && t[5] != ':'))
    return false;
  *d = {};
  d->hour = std::atoi(t.substr(0, 2).c_str());
  d->min = std::atoi(t.substr(3, 2).c_str());
  d->sec = t.size() == 8 ? std::atof(t.substr(6, 2).c_str()) : 0;
  return d->hour < 24 && d->min < 60 && d->sec < 60;
}

// Reads and maps the workbook before any output is created, then writes one sheet cell by cell.
// Each value goes out as a number, date or time when its record's type and its text agree.
void Convert(const std::string& source, const std::string& target, const Args& args) {
  if (target == "-")
    Fail(kExitUsage, "an .xlsx workbook is written to a file, not to standard output");
  if (!args.Has("force") && FileExists(target))
    Fail(kExitIo, Quote(target) + " already exists (use --force to replace it)");
  if (!FileExists(source)) Fail(kExitIo, "cannot open " + Quote(source));
  Workbook w(EnglishInstance(), 0);
  if (!w.Open(EngineName(source).c_str()))
    Fail(kExitData, Quote(source) + ": " + util::Cp1252ToUtf8(w.ErrorText()));
  const Sheet s = MapSheet(w);
  OutputFile out(target);
  lxw_workbook_options options{};
  // In this mode a row can't be returned to once a later one has begun, so rows must stay the
  // outer loop.
  options.constant_memory = LXW_TRUE;  // rows go out as they are written
  options.tmpdir = nullptr;
  lxw_workbook* book = workbook_new_opt(out.temp().c_str(), &options);
  if (!book) Fail(kExitIo, "cannot write " + Quote(target));
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "yyyy-mm-dd");
  lxw_format* timeFormat = workbook_add_format(book);
  format_set_num_format(timeFormat, "hh:mm:ss");
  lxw_error err = LXW_NO_ERROR;
  for (size_t i = 0; i < s.rows.size() && err == LXW_NO_ERROR; ++i)
    for (size_t j = 0; j < s.columns.size() && err == LXW_NO_ERROR; ++j) {
      auto it = s.cells.find((uint32_t{s.rows[i]} << 16) | s.columns[j]);
      if (it == s.cells.end()) continue;
      std::string text;
      // Data counts rows and columns from 1 while libxlsxwriter counts from 0. Both use the
      // position in the lists, so gaps close up: stored columns 2 and 5 are asked for as 1 and 2
      // and written to 0 and 1.
      if (!w.Data(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1), 32767, &text))
        text.clear();
      const auto row = static_cast<lxw_row_t>(i);
      const auto col = static_cast<lxw_col_t>(j);
      const uint16_t type = w.TypeOf(*it->second);
      double number = 0;
      lxw_datetime when{};
      // A text that doesn't parse as its type says falls through to the string case, so the cell
      // keeps its content.
      if (type == xls::kTypeDouble && IsNumber(text, &number))
        err = worksheet_write_number(sheet, row, col, number, nullptr);
      else if (type == xls::kTypeDate && ParseDate(text, &when))
        err = worksheet_write_datetime(sheet, row, col, &when, dateFormat);
      else if (type == xls::kTypeTime && ParseTime(text, &when))
        err = worksheet_write_datetime(sheet, row, col, &when, timeFormat);
      else
        err = worksheet_write_string(sheet, row, col, util::Cp1252ToUtf8(text).c_str(), nullptr);
    }
  // Called even after a failed write, because it also frees the workbook. The earlier error is the
  // one reported.
  const lxw_error closed = workbook_close(book);
  if (err != LXW_NO_ERROR || closed != LXW_NO_ERROR)
    Fail(kExitIo,
         "cannot write " + Quote(target) + ": " + lxw_strerror(err != LXW_NO_ERROR ? err : closed));
  out.Commit(true);
}

}  // namespace

int RunXlsConvert(const Args& args, const Common& common) {
  const auto& p = args.Positional();
  if (args.Has("directory")) {
    args.Expect(1);
    const fs::path dir = PathOf(args.Get("directory"));
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) Fail(kExitIo, "cannot create " + Quote(TextOf(dir)));
    return RunEach("xls convert", args, {{"directory", 'd', true}, {"force", 0, false}}, p, {},
                   common, [&](const std::string& in) {
                     // Each input keeps its stem, so "in/stock.xls" becomes "stock.xlsx" in the
                     // folder.
                     Convert(in, TextOf(dir / PathOf(TextOf(PathOf(in).stem()) + ".xlsx")), args);
                   });
  }
  args.Expect(2, 2);
  Convert(p[0], p[1], args);
  return kExitOk;
}

}  // namespace tvstd::tool
