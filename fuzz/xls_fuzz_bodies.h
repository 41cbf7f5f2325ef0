// What the two xls fuzz targets do with one input: the compound file target
// hands the stream it finds to the record stream target's body.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "xls/biff_stream.h"
#include "xls/byte_source.h"
#include "xls/cfb.h"
#include "xls/workbook.h"

namespace xlsfuzz {

// Reads every query of the sheet, as a program listing a workbook would.
inline void WalkSheet(tvstd::xls::Workbook& book) {
  std::string s;
  int columns = book.ColumnCount();
  size_t rows = book.RowCount();
  if (rows > 200) rows = 200;
  for (int k = 0; k <= columns + 1; ++k) {
    book.ColumnType(k);
    book.ColumnTitle(k, 64, &s);
  }
  for (size_t i = 0; i <= rows + 1; ++i)
    for (int j = 0; j <= columns + 1; ++j) book.Data(static_cast<int32_t>(i), j, 12, &s);
}

inline void BiffOne(const uint8_t* data, size_t size) {
  TvInstanceRecord inst;
  std::memset(&inst, 0, sizeof inst);
  inst.language = 1;
  tvstd::xls::Workbook book(&inst, 0);
  tvstd::xls::MemoryBiffStream stream(std::vector<uint8_t>(data, data + size));
  if (book.Load(stream)) WalkSheet(book);
}

inline void CompoundOne(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that a read past its end is caught.
  std::vector<uint8_t> copy(data, data + size);
  tvstd::xls::MemorySource source(copy.data(), copy.size());
  std::vector<uint8_t> stream;
  if (tvstd::xls::ReadCompoundStream(source, {u"Book", u"Workbook"}, &stream) ==
      tvstd::xls::CfbResult::kOk)
    BiffOne(stream.data(), stream.size());
}

}  // namespace xlsfuzz
