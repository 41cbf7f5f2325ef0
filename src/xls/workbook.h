// One open workbook: every record read from the file, the sheet of rows and
// typed columns built from its cells, and the queries of the xls functions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tvstd/abi.h"
#include "xls/biff_stream.h"
#include "xls/records.h"

namespace tvstd::xls {

enum CellType : uint16_t {
  kTypeError = 0,
  kTypeString = 1,
  kTypeDouble = 2,
  kTypeDate = 3,
  kTypeTime = 4,
};

constexpr int kMaxColumns = 256;

class Workbook {
 public:
  Workbook(const TvInstanceRecord* instance, tv_addr_t module)
      : instance_(instance), module_(module) {}

  // Opens path (compound file first, then plain record file), reads it and
  // builds the sheet. False with the error text set on failure.
  bool Open(const char* path);
  // Reads the records of an open stream and builds the sheet.
  bool Load(BiffStream& stream);

  const char* ErrorText() const { return error_; }
  int16_t VersionCode() const { return version_; }
  bool Is1904() const { return is1904_ != 0; }
  int16_t ColumnCount() const { return columnCount_; }
  size_t RowCount() const { return rows_.size(); }
  const std::vector<CellRecord*>& Cells() const { return cells_; }

  // The k-th non-zero column type in column order, 0 when there is none.
  uint16_t ColumnType(int k) const;
  // Title of the k-th titled column, cut to capacity characters. False (and,
  // for a bad k or a zero capacity, message 47) on failure.
  bool ColumnTitle(int k, size_t capacity, std::string* out);
  // Text of row i, column j (from 1), cut to capacity characters. False (and,
  // for a bad row or a zero capacity, message 48) on failure.
  bool Data(int32_t i, int32_t j, size_t capacity, std::string* out);
  // The cell at row i, column j (from 1) that Data reads, or nullptr for an
  // empty place or one outside the sheet.
  const CellRecord* CellAt(int32_t i, int32_t j) const;

  CellType TypeOf(const CellRecord& cell) const;
  // The cell's text as the sheet shows it; false when it does not fit capacity
  // (dates and times) or cannot be formed.
  bool CellText(const CellRecord& cell, size_t capacity, std::string* out) const;

 private:
  bool Fail(int id, const char* arg = nullptr);
  bool Add(BiffRecord* record);
  bool ReadRecords(BiffStream& stream);
  bool BuildSheet();
  const NumberFormatRecord* FormatFor(uint16_t index) const;
  CellType NumericType(uint16_t xf) const;
  void BuildIndex();

  std::string path_;
  int16_t version_ = 0;
  char error_[kErrorTextSize] = {};
  int16_t columnCount_ = 0;
  std::array<uint16_t, kMaxColumns> columnTypes_{};
  std::array<std::optional<std::string>, kMaxColumns> titles_;
  std::array<int16_t, kMaxColumns> columns_{};  // sorted distinct column numbers, -1 = free
  std::vector<uint16_t> rows_;                  // distinct rows in order of appearance
  const TvInstanceRecord* instance_;
  tv_addr_t module_;
  uint32_t is1904_ = 0;

  RecordArena records_;  // owns every record
  std::vector<CellRecord*> cells_;
  std::vector<XfRecord*> xfs_;
  std::vector<NumberFormatRecord*> formats_;
  std::shared_ptr<const SharedStrings> sst_;
  // The type of a numeric cell by its XF, worked out once for each XF.
  std::vector<uint8_t> numericTypes_;
  // The cells a (row, column) query finds: those of row r are
  // index_[rowStart_[r]] up to index_[rowStart_[r + 1]], by column.
  struct IndexEntry {
    uint16_t column;
    uint32_t cell;  // position in cells_
  };
  std::vector<uint32_t> rowStart_;
  std::vector<IndexEntry> index_;
};

// Date text "dd/mm/yyyy" of serial in the 1900 or 1904 system.
std::string DateText(double serial, bool is1904);
// Time text "hh:mm:ss" of the fraction of serial; "??:??:??" when it cannot be
// formed.
std::string TimeText(double serial);
// "%lf" without trailing zeros.
std::string NumberText(double value);
// The same text in out (kNumberTextSize bytes); its length.
constexpr size_t kNumberTextSize = 512;
size_t FormatNumber(double value, char* out);

// The process-wide table of open workbooks; a handle is a slot index.
class WorkbookTable {
 public:
  // The new handle, or -1 when the table is full.
  int16_t Insert(std::unique_ptr<Workbook> workbook);
  Workbook* Get(int handle) const;
  void Close(int handle);
  void Clear() { slots_.clear(); }

  std::string lastOpenError;

 private:
  std::vector<std::unique_ptr<Workbook>> slots_;
};

WorkbookTable& Workbooks();

}  // namespace tvstd::xls
