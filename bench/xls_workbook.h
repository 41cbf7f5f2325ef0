// The workbook the spreadsheet benchmarks read: a BIFF8 compound file of ten
// columns under a title row, with every common kind of cell. Shared by
// xls_bench (in-process) and xls_make_workbook (the file the whole-process
// comparison gives to tvstd and the other readers).
#pragma once

#include <string>
#include <vector>

#include "xls/biff_builder.h"

namespace xlsbench {

using namespace xlstest;

constexpr int kColumns = 10;

// Titles, then rows of shared and inline texts, RK and MULRK numbers,
// doubles, dates, times and a formula.
inline Bytes WorkbookBytes(int rows) {
  Records r(Biff::k8);
  r.Bof(0x0005).DateMode(false);
  // XF 16: built-in date 14; XF 17: "0.00"; XF 18: built-in time 21.
  r.Styles({14, 2, 21}, {});
  // The sheet's BOUNDSHEET, whose offset of the sheet's BOF is filled in
  // below: readers that find sheets through it need one.
  const size_t sheetAt = r.bytes().size() + 4;
  Bytes sheet(6);
  sheet.push_back(6);
  sheet.push_back(0);
  for (char c : std::string("Sheet1")) sheet.push_back(static_cast<uint8_t>(c));
  r.Raw(0x0085, sheet);
  std::vector<Text> strings;
  for (int c = 0; c < kColumns; ++c) {
    const std::string t = "Column " + std::to_string(c + 1);
    strings.emplace_back(t.begin(), t.end());
  }
  const uint32_t firstName = static_cast<uint32_t>(strings.size());
  for (int i = 0; i < rows; ++i) {
    const std::string t = "Name " + std::to_string(i) + " caf\xE9";
    Text text(t.begin(), t.end());
    for (auto& ch : text) ch = static_cast<char16_t>(static_cast<unsigned char>(ch));
    strings.push_back(std::move(text));
  }
  const uint32_t firstTown = static_cast<uint32_t>(strings.size());
  const char16_t* towns[] = {u"Paris", u"Lyon", u"Lille", u"Nantes", u"Brest"};
  for (const char16_t* t : towns) strings.emplace_back(t);
  r.Sst(strings);
  r.Eof();
  const size_t bofAt = r.bytes().size();
  r.Bof();
  Bytes dims;
  Put32(dims, 0);
  Put32(dims, static_cast<uint32_t>(rows + 1));
  Put16(dims, 0);
  Put16(dims, kColumns);
  Put16(dims, 0);
  r.Raw(0x0200, dims);
  for (uint16_t c = 0; c < kColumns; ++c) r.LabelSst(0, c, c);
  for (int i = 0; i < rows; ++i) {
    const auto row = static_cast<uint16_t>(i + 1);
    const auto rk = [](int v) { return static_cast<uint32_t>(v) << 2 | 2; };
    r.LabelSst(row, 0, firstName + static_cast<uint32_t>(i))
        .Rk(row, 1, rk(i))
        .Number(row, 2, i * 1.25 - 1000.5, 17)
        .Number(row, 3, 36526 + i % 3650, 16)
        .Number(row, 4, (i % 86400) / 86400.0, 18)
        .MulRk(row, 5, {{15, rk(i % 97)}, {15, rk(-i)}})
        .Label(row, 7, i % 2 ? u"odd" : u"even")
        .Formula(row, 8, NumberResult(i * 2.0))
        .LabelSst(row, 9, firstTown + static_cast<uint32_t>(i % 5));
  }
  r.Eof();
  Bytes stream = r.bytes();
  Set32(stream, sheetAt, static_cast<uint32_t>(bofAt));
  return CompoundBuilder(3).Add(u"Workbook", stream).Build();
}

}  // namespace xlsbench
