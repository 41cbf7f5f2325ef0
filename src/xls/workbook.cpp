// One open workbook; see workbook.h.
#include "xls/workbook.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "frame/bytes.h"
#include "frame/messages.h"

namespace tvstd::xls {
namespace {

constexpr uint16_t kIdShrFmla = 0x04BC, kIdArray = 0x0221, kIdTable = 0x0236;
constexpr size_t kTitleCapacity = 127;  // a 128-byte buffer

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Leap years from 1900 to last, for last >= 1899.
int LeapsSince1900(int last) {
  auto upTo = [](int n) { return n / 4 - n / 100 + n / 400; };
  return upTo(last) - upTo(1899);
}

// Civil date of day z counted from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int* day, int* month, int64_t* year) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

std::string Cut(std::string s, size_t capacity) {
  if (s.size() > capacity) s.resize(capacity);
  return s;
}

}  // namespace

// --- texts of values -----------------------------------------------------------

// "%lf" is the value rounded to six decimals (exactly, to nearest even on a
// tie, as the C library does), its trailing zeros then cut. The shortest
// path: a whole number below 2^53 is its integer digits; any other finite
// value goes through the exact fixed-point conversion of <charconv>, and the
// C library answers for the rest and if that ever fails.
size_t FormatNumber(double value, char* out) {
  constexpr double kWhole = 9007199254740992.0;  // 2^53
  if (value > -kWhole && value < kWhole &&
      value == static_cast<double>(static_cast<int64_t>(value))) {
    if (value == 0 && std::signbit(value)) {
      std::memcpy(out, "-0", 3);
      return 2;
    }
    const auto r = std::to_chars(out, out + kNumberTextSize - 1, static_cast<int64_t>(value));
    *r.ptr = '\0';
    return static_cast<size_t>(r.ptr - out);
  }
  size_t n;
  // Infinities and NaNs are the C library's own words (the sign of a NaN
  // differs between libraries).
  const auto r = std::isfinite(value) ? std::to_chars(out, out + kNumberTextSize - 1, value,
                                                      std::chars_format::fixed, 6)
                                      : std::to_chars_result{out, std::errc::invalid_argument};
  if (r.ec == std::errc()) {
    n = static_cast<size_t>(r.ptr - out);
  } else {
    const int k = std::snprintf(out, kNumberTextSize, "%lf", value);
    n = k < 0 ? 0 : std::min(static_cast<size_t>(k), kNumberTextSize - 1);
  }
  out[n] = '\0';
  if (std::memchr(out, '.', n)) {
    while (n && out[n - 1] == '0') --n;
    if (n && out[n - 1] == '.') --n;
    out[n] = '\0';
  }
  return n;
}

std::string NumberText(double value) {
  char buffer[kNumberTextSize];
  return std::string(buffer, FormatNumber(value, buffer));
}

std::string DateText(double v, bool is1904) {
  if (is1904) v += 1462;
  // Serials this far out are no dates; they would overflow the arithmetic.
  if (!std::isfinite(v) || v > 1e8 || v < -1e8) return {};
  // The year-and-month walk below keeps the sheet's own answers for the first
  // two months of 1900 and the days before, but it only steps back one month
  // when the leap days it takes off leave the day below 1: from late November
  // 2020 on it printed day 00 or less of December. Serials from 61 (1 March
  // 1900) on, and those before December 1899, are counted on the calendar.
  int64_t serial = static_cast<int64_t>(v);
  if (serial >= 61 || serial < -30) {
    int d, m;
    int64_t y;
    // Serial 61 is 1 March 1900; serial 0 is 31 December 1899.
    CivilFromDays(serial >= 61 ? serial - 25569 : serial + 1 - 25569, &d, &m, &y);
    if (y >= 0 && y <= 9999) {
      // The common case without the C library's formatter.
      char b[10] = {static_cast<char>('0' + d / 10),
                    static_cast<char>('0' + d % 10),
                    '/',
                    static_cast<char>('0' + m / 10),
                    static_cast<char>('0' + m % 10),
                    '/',
                    static_cast<char>('0' + y / 1000),
                    static_cast<char>('0' + y / 100 % 10),
                    static_cast<char>('0' + y / 10 % 10),
                    static_cast<char>('0' + y % 10)};
      return std::string(b, sizeof b);
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04lld", d, m, static_cast<long long>(y));
    return buffer;
  }
  int years = static_cast<int>(v / 365);
  int lengths[12] = {31, IsLeap(1900 + years) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = static_cast<int>(v - years * 365.0);
  if (years > 0) day -= LeapsSince1900(1900 + years - 1);
  int month = 1;
  while (month <= 12 && day >= lengths[month - 1]) {
    day -= lengths[month - 1];
    ++month;
  }
  if (month > 12) month = 12;
  if (years > 0 || month > 2) day -= 1;
  if (day < 1) {
    if (--month == 0) {
      month = 12;
      --years;
    }
    day = lengths[month - 1] + day;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", day, month, 1900 + years);
  return buffer;
}

std::string TimeText(double v) {
  if (!std::isfinite(v)) return "??:??:??";
  double seconds = std::floor((v - std::floor(v)) * 60 * 60 * 24 + 0.5);
  if (!(seconds >= 0 && seconds <= 86400)) return "??:??:??";
  int s = static_cast<int>(seconds) % 86400;
  const int h = s / 3600, m = s / 60 % 60, sec = s % 60;
  const char b[8] = {static_cast<char>('0' + h / 10),   static_cast<char>('0' + h % 10),  ':',
                     static_cast<char>('0' + m / 10),   static_cast<char>('0' + m % 10),  ':',
                     static_cast<char>('0' + sec / 10), static_cast<char>('0' + sec % 10)};
  return std::string(b, sizeof b);
}

// --- reading ---------------------------------------------------------------------

bool Workbook::Fail(int id, const char* arg) {
  if (arg)
    LoadMessage(instance_, module_, error_, sizeof error_, id, arg);
  else
    LoadMessage(instance_, module_, error_, sizeof error_, id);
  return false;
}

bool Workbook::Open(const char* path) {
  error_[0] = '\0';
  path_ = path ? path : "";
  if (!PathExists(path_)) return Fail(37, path_.c_str());
  std::unique_ptr<BiffStream> stream;
  try {
    stream = std::make_unique<CompoundFileStream>();
    if (!stream->Open(path_.c_str(), kStreamReadMode)) {
      stream = std::make_unique<PlainFileStream>();
      if (!stream->Open(path_.c_str(), kStreamReadMode)) return Fail(38, path_.c_str());
    }
  } catch (const std::bad_alloc&) {
    return Fail(36);
  }
  return Load(*stream);
}

bool Workbook::Load(BiffStream& stream) {
  error_[0] = '\0';
  stream.instance_ = instance_;
  stream.module_ = module_;
  bool ok;
  try {
    ok = ReadRecords(stream);
  } catch (const std::bad_alloc&) {
    ok = Fail(36);
  }
  stream.Close();
  if (!ok) return false;
  try {
    return BuildSheet();
  } catch (const std::bad_alloc&) {
    columnCount_ = -1;
    return Fail(36);
  }
}

bool Workbook::Add(BiffRecord* r) {
  switch (r->GetKind()) {
    case kKindCell: {
      auto* cell = static_cast<CellRecord*>(r);
      // Later sheets of a BIFF5/8 file restart their rows; those cells stay out
      // of the sheet.
      if ((version_ == 8 || version_ == 16) && cells_.size() > 8 &&
          cell->row_ < cells_.back()->row_)
        break;
      cells_.push_back(cell);
      break;
    }
    case kKindXf: xfs_.push_back(static_cast<XfRecord*>(r)); break;
    case kKindFormat: formats_.push_back(static_cast<NumberFormatRecord*>(r)); break;
    default: break;
  }
  return true;
}

bool Workbook::ReadRecords(BiffStream& stream) {
  ReadContext ctx{stream, error_, instance_, module_, nullptr, 0};
  std::vector<RkEntry> entries;
  uint32_t position = 0;
  bool lastWasEof = false;
  bool any = false;
  FormulaCellBase* waiting = nullptr;
  while (position < stream.size_) {
    uint8_t idBytes[2];
    if (!stream.Read(idBytes, 2, nullptr)) break;
    uint16_t id = LoadLe16(idBytes);
    // After a workbook's last EOF only another BOF goes on; anything else
    // (padding, trailing data) ends the reading.
    if (lastWasEof && !IsBofId(id)) {
      error_[0] = '\0';
      return true;
    }
    if (id == kIdBof2) return Fail(40);
    if (position == 0 && !IsBofId(id)) {
      if ((id >> 8) == 0x61) return Fail(49);
      return Fail(39, path_.c_str());
    }
    BiffRecord* record = RecordRegistry::Create(id, records_);
    if (!record->Read(ctx)) return false;
    any = true;
    if (position == 0) {
      version_ = static_cast<int16_t>(id >> 8);
      if (stream.biff8_) version_ = 16;
      ctx.versionCode = version_;
    }
    BiffRecord* r = record;
    RecordKind kind = r->GetKind();
    if (id == 0x00FC) {
      sst_ = static_cast<SstRecord*>(r)->strings_;
      ctx.sst = sst_.get();
    }
    if (kind == kKindDateMode) is1904_ = static_cast<DateModeRecord*>(r)->is1904_;
    if (waiting) {
      // A shared or array formula's own records may stand between a formula
      // and its STRING record.
      if (kind == kKindString) {
        waiting->string_ = static_cast<StringRecord*>(r);
        waiting = nullptr;
      } else if (id != kIdShrFmla && id != kIdArray && id != kIdTable) {
        waiting = nullptr;
      }
    }
    if (kind == kKindMulRk) {
      // The record gives way to one RK cell for each of its entries.
      auto* m = static_cast<MulRkRecord*>(r);
      const uint16_t row = m->row_, firstColumn = m->firstColumn_;
      entries.swap(m->entries_);
      records_.DropLast(r);
      for (size_t i = 0; i < entries.size(); ++i) {
        auto* cell = records_.Make<RkCell>();
        cell->id_ = 0x027E;
        cell->length_ = 10;
        cell->row_ = row;
        cell->column_ = static_cast<uint16_t>(firstColumn + i);
        cell->xf_ = entries[i].xf;
        cell->value_ = DecodeRk(entries[i].rk);
        Add(cell);
      }
    } else {
      if (kind == kKindCell) {
        // The FORMULA records, by identifier: no search of the class tree
        // for every cell.
        if (id == 0x0006 || id == 0x0206 || id == 0x0406) {
          auto* f = static_cast<FormulaCellBase*>(r);
          if (f->WaitsForString()) waiting = f;
        }
      }
      Add(record);
    }
    lastWasEof = kind == kKindEof;
    position = stream.Position();
  }
  if (lastWasEof) {
    error_[0] = '\0';
    return true;
  }
  return any ? Fail(42) : Fail(39, path_.c_str());
}

// --- the sheet -------------------------------------------------------------------

const NumberFormatRecord* Workbook::FormatFor(uint16_t f) const {
  if (version_ < 8) return f < formats_.size() ? formats_[f] : nullptr;
  for (const NumberFormatRecord* r : formats_)
    if (r->CarriesIndex() && r->GetFormatIndex() == f) return r;
  return nullptr;
}

CellType Workbook::TypeOf(const CellRecord& cell) const {
  if (!cell.IsNumeric()) return kTypeString;
  if (cell.xf_ < numericTypes_.size()) return static_cast<CellType>(numericTypes_[cell.xf_]);
  return NumericType(cell.xf_);
}

CellType Workbook::NumericType(uint16_t xf) const {
  if (xf == 15 || xf >= xfs_.size()) return kTypeDouble;
  uint16_t f = xfs_[xf]->format_;
  if (version_ >= 8) {
    if (f >= 14 && f <= 17) return kTypeDate;
    if (f == 18 || f == 19 || f == 46 || f == 47) return kTypeTime;
  }
  const NumberFormatRecord* format = FormatFor(f);
  if (!format || format->format_.empty()) return kTypeDouble;
  std::string s = format->format_;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto has = [&](const char* part) { return s.find(part) != std::string::npos; };
  if (has("AA") || has("YY") || has("D/M") || has("MMM")) return kTypeDate;
  if (has("HH") || has("H:M")) return kTypeTime;
  return kTypeDouble;
}

bool Workbook::CellText(const CellRecord& cell, size_t capacity, std::string* out) const {
  out->clear();
  switch (TypeOf(cell)) {
    case kTypeString: {
      const char* text = cell.GetText();
      if (!text) text = "";
      out->assign(text, strnlen(text, capacity));
      return true;
    }
    case kTypeDate: {
      if (capacity < 10) return false;
      std::string s = DateText(cell.GetValue(), is1904_ != 0);
      if (s.empty()) return false;
      *out = Cut(s, capacity);
      return true;
    }
    case kTypeTime:
      if (capacity < 8) return false;
      *out = TimeText(cell.GetValue());
      return true;
    default: {
      char buffer[kNumberTextSize];
      out->assign(buffer, std::min(FormatNumber(cell.GetValue(), buffer), capacity));
      return true;
    }
  }
}

bool Workbook::BuildSheet() {
  numericTypes_.clear();
  // Every XF is known once the records are read.
  numericTypes_.reserve(xfs_.size());
  for (size_t x = 0; x < xfs_.size(); ++x)
    numericTypes_.push_back(static_cast<uint8_t>(NumericType(static_cast<uint16_t>(x))));
  columnTypes_.fill(0);
  if (cells_.empty()) {
    columnCount_ = -1;
    return Fail(46);
  }
  uint16_t titleRow = cells_.front()->row_;
  columns_.fill(-1);
  rows_.clear();
  int used = 0;
  bool first = true;
  uint16_t previousRow = 0;
  uint16_t highestRow = 0;
  for (uint32_t i = 0; i < cells_.size(); ++i) {
    const CellRecord& cell = *cells_[i];
    uint16_t c = cell.column_;
    uint16_t r = cell.row_;
    // A sheet has 256 columns; anything beyond is no cell of it.
    if (c >= kMaxColumns) {
      highestRow = first ? r : std::max(highestRow, r);
      first = false;
      continue;
    }
    if (r != titleRow) {
      uint16_t t = TypeOf(cell);
      columnTypes_[c] = (columnTypes_[c] == 0 || columnTypes_[c] == t) ? t : uint16_t{kTypeString};
    }
    if (rows_.empty() || r != previousRow) rows_.push_back(r);
    highestRow = first ? r : std::max(highestRow, r);
    first = false;
    previousRow = r;
    int16_t* end = columns_.data() + used;
    int16_t* at = std::lower_bound(columns_.data(), end, static_cast<int16_t>(c));
    if (at == end || *at != static_cast<int16_t>(c)) {
      std::move_backward(at, end, end + 1);
      *at = static_cast<int16_t>(c);
      ++used;
    }
  }
  columnCount_ = static_cast<int16_t>(used);
  if (used == 0) {
    columnCount_ = -1;
    return Fail(46);
  }
  BuildIndex();
  // A column's title is its first cell with a text. A later cell never
  // replaces it: while some column still lacked a title, the walk went on
  // into the data rows and put their values in place of the other titles.
  int taken = 0;
  for (const CellRecord* cell : cells_) {
    if (taken >= used) break;
    if (cell->column_ >= kMaxColumns || titles_[cell->column_]) continue;
    if (TypeOf(*cell) == kTypeString && !cell->IsNumeric()) {
      const char* text = cell->GetText();
      if (!text || !*text) continue;
    }
    std::string text;
    if (!CellText(*cell, kTitleCapacity, &text)) continue;
    titles_[cell->column_] = std::move(text);
    ++taken;
  }
  return true;
}

// A query for (r, c) scans the cells in order and gives up at the first row
// above r: only a cell no higher row precedes can be found, and of several
// cells at one place the first. The index holds those cells, row by row and
// by column within a row.
void Workbook::BuildIndex() {
  index_.clear();
  rowStart_.clear();
  uint32_t top = 0;
  for (const CellRecord* cell : cells_) top = std::max<uint32_t>(top, cell->row_);
  rowStart_.assign(top + 2, 0);
  // Counting sort by row, keeping the order of the cells within a row.
  auto findable = [&](auto&& visit) {
    bool first = true;
    uint16_t highestRow = 0;
    for (uint32_t i = 0; i < cells_.size(); ++i) {
      const uint16_t r = cells_[i]->row_, c = cells_[i]->column_;
      if (c < kMaxColumns && (first || highestRow <= r)) visit(r, c, i);
      highestRow = first ? r : std::max(highestRow, r);
      first = false;
    }
  };
  size_t total = 0;
  findable([&](uint16_t r, uint16_t, uint32_t) {
    ++rowStart_[r + 1u];
    ++total;
  });
  for (size_t r = 1; r < rowStart_.size(); ++r) rowStart_[r] += rowStart_[r - 1];
  index_.resize(total);
  std::vector<uint32_t> next(rowStart_.begin(), rowStart_.end() - 1);
  findable([&](uint16_t r, uint16_t c, uint32_t i) { index_[next[r]++] = IndexEntry{c, i}; });
  next.clear();
  next.shrink_to_fit();
  // Within a row: by column, the first cell of a column kept.
  uint32_t kept = 0;
  for (size_t r = 0; r + 1 < rowStart_.size(); ++r) {
    IndexEntry* begin = index_.data() + rowStart_[r];
    IndexEntry* end = index_.data() + rowStart_[r + 1];
    rowStart_[r] = kept;
    auto byColumn = [](const IndexEntry& a, const IndexEntry& b) { return a.column < b.column; };
    if (!std::is_sorted(begin, end, byColumn)) std::stable_sort(begin, end, byColumn);
    for (IndexEntry* e = begin; e != end; ++e)
      if (e == begin || e->column != (e - 1)->column) index_[kept++] = *e;
  }
  rowStart_.back() = kept;
  index_.resize(kept);
  index_.shrink_to_fit();
}

// --- queries -----------------------------------------------------------------------

// Column k is the k-th of the sorted distinct columns, as for xlsDonnée. A
// column without type (no cell below the titles) or without title (only empty
// texts) answers for itself: counting only the typed or titled columns gave
// every later column the type or title of its right-hand neighbour.
uint16_t Workbook::ColumnType(int k) const {
  if (k <= 0 || k > columnCount_) return 0;
  return columnTypes_[static_cast<size_t>(columns_[static_cast<size_t>(k - 1)])];
}

bool Workbook::ColumnTitle(int k, size_t capacity, std::string* out) {
  out->clear();
  if (capacity == 0 || k > columnCount_ + 1) return Fail(47);
  if (k <= 0 || k > columnCount_) return false;
  const auto& title = titles_[static_cast<size_t>(columns_[static_cast<size_t>(k - 1)])];
  if (!title) return false;
  *out = Cut(*title, capacity);
  return true;
}

bool Workbook::Data(int32_t i, int32_t j, size_t capacity, std::string* out) {
  out->clear();
  if (capacity == 0 || i < 1 || static_cast<size_t>(i - 1) >= rows_.size()) return Fail(48);
  if (j < 1 || j > columnCount_ || columns_[j - 1] < 0) return true;
  const CellRecord* cell = CellAt(i, j);
  return !cell || CellText(*cell, capacity, out);
}

const CellRecord* Workbook::CellAt(int32_t i, int32_t j) const {
  if (i < 1 || static_cast<size_t>(i - 1) >= rows_.size()) return nullptr;
  if (j < 1 || j > columnCount_ || columns_[j - 1] < 0) return nullptr;
  const uint16_t r = rows_[i - 1];
  const auto c = static_cast<uint16_t>(columns_[j - 1]);
  if (r + 1u >= rowStart_.size()) return nullptr;
  const IndexEntry* begin = index_.data() + rowStart_[r];
  const IndexEntry* end = index_.data() + rowStart_[r + 1];
  const IndexEntry* at =
      std::lower_bound(begin, end, c, [](const IndexEntry& e, uint16_t v) { return e.column < v; });
  return at != end && at->column == c ? cells_[at->cell] : nullptr;
}

// --- the table -----------------------------------------------------------------------

int16_t WorkbookTable::Insert(std::unique_ptr<Workbook> workbook) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i]) {
      slots_[i] = std::move(workbook);
      return static_cast<int16_t>(i);
    }
  if (slots_.size() >= 0x7FFF) return -1;
  slots_.push_back(std::move(workbook));
  return static_cast<int16_t>(slots_.size() - 1);
}

Workbook* WorkbookTable::Get(int handle) const {
  if (handle < 0 || static_cast<size_t>(handle) >= slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(handle)].get();
}

void WorkbookTable::Close(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= slots_.size()) return;
  slots_[static_cast<size_t>(handle)].reset();
}

WorkbookTable& Workbooks() {
  static WorkbookTable table;
  return table;
}

}  // namespace tvstd::xls
