// BIFF records and the reader of their bodies; see records.h.
#include "xls/records.h"

#include <bit>
#include <cstring>
#include <new>

#include "frame/bytes.h"
#include "frame/messages.h"
#include "xls/ansi_text.h"

namespace tvstd::xls {

// Writes the message for id into the context's error buffer and returns false in every case, so a
// reader can end with `return ctx.Fail(...)`. A null label selects the message form without an
// argument.
bool ReadContext::Fail(int id, const char* label) {
  if (label)
    LoadMessage(instance, module, error, kErrorTextSize, id, label);
  else
    LoadMessage(instance, module, error, kErrorTextSize, id);
  return false;
}

namespace {

// Reads the 16-bit body length that follows the identifier.
bool ReadLength(ReadContext& ctx, BiffRecord& r) {
  uint8_t b[2];
  if (!ctx.stream.Read(b, 2, nullptr)) return ctx.Fail(42);
  r.length_ = LoadLe16(b);
  return true;
}

// The body of one record, read whole, with field readers that remember their
// first failure (and report it once). A body may be allowed to run on into the
// CONTINUE records that follow it: fields then span the record boundaries, and
// the characters of a string resume after a fresh option byte.
class Body {
 public:
  // seg_ refers to the context's own body buffer, so successive records reuse one allocation. Two
  // Body objects on the same context would overwrite each other's data, and a record must copy out
  // whatever it keeps.
  Body(ReadContext& ctx, const char* label) : ctx_(ctx), label_(label), seg_(ctx.body) {}

  // A body cut by the end of the stream is kept as far as it goes: the field
  // that runs past the end reports the failure, as when read field by field.
  bool Load(uint16_t length) {
    seg_.resize(length);
    pos_ = 0;
    uint32_t got = 0;
    if (length && !ctx_.stream.Read(seg_.data(), length, &got)) {
      // Shrinking to the bytes that arrived makes Raw and Left see the real end. Load still
      // returns true; the failure surfaces at the field that runs out, or at Done when all fields
      // fit.
      seg_.resize(got);
      truncated_ = true;
    }
    return true;
  }
  // The outcome of the record: a cut body fails even when its fields fit.
  bool Done() {
    // Call this last. If a field has already failed, its message stands and none is added here.
    if (ok_ && truncated_) Failed(43, label_);
    return ok_;
  }
  // Must be called before the first field that may cross a record boundary; without it NextSegment
  // refuses and such a field fails.
  void AllowContinue() { continues_ = true; }
  bool ok() const { return ok_; }
  // Counts the current segment only, not the CONTINUE records that may follow.
  size_t Left() const { return seg_.size() - pos_; }

  uint8_t U8() {
    // The buffer starts at zero because Raw may fail before filling it. After a failure the
    // returned value means nothing, and the record is rejected through Done.
    uint8_t b[1] = {0};
    Raw(b, 1, 41, nullptr);
    return b[0];
  }
  uint16_t Le16() {
    uint8_t b[2] = {0, 0};
    Raw(b, 2, 42, nullptr);
    return LoadLe16(b);
  }
  uint32_t Le32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Raw(b, 4, 43, label_);
    return LoadLe32(b);
  }
  double F64() {
    uint8_t b[8] = {};
    Raw(b, 8, 43, label_);
    return std::bit_cast<double>(LoadLe64(b));
  }
  void Bytes(void* out, size_t n) { Raw(out, n, 43, label_); }
  void Skip(size_t n) {
    // The bytes go through Raw in pieces of at most 256, so a skip can cross into CONTINUE records
    // and fails like any other field. Skipping 600 bytes takes steps of 256, 256 and 88.
    uint8_t scratch[256];
    while (ok_ && n) {
      size_t k = n < sizeof scratch ? n : sizeof scratch;
      Raw(scratch, k, 43, label_);
      n -= k;
    }
  }

  // A string field: its length in lengthBytes (1 or 2), then the characters,
  // which in BIFF8 are preceded by an option byte and may be 16-bit.
  bool String(int lengthBytes, std::string* out) {
    out->clear();
    if (!ok_) return false;
    // The length counts characters, not bytes: a wide string of 10 characters takes 20 bytes.
    size_t length = lengthBytes == 1 ? U8() : Le16();
    if (!ok_) return false;
    // Before BIFF8 there is no option byte and a character is one byte, so the text is copied
    // unconverted.
    if (!ctx_.stream.biff8_) {
      out->resize(length);
      return Raw(out->data(), length, 45, label_);
    }
    uint8_t options = U8();
    // Both sizes stand between the option byte and the characters, runs first, so they must be
    // read now although they describe data after the text.
    size_t runs = 0, extra = 0;
    if (options & 0x08) runs = Le16();
    if (options & 0x04) extra = Le32();
    if (!ok_) return false;
    bool wide = options & 0x01;
    if (wide && length > 0x7FFF) return Failed(36, nullptr);
    out->reserve(length);
    while (length) {
      // The segment ended inside the text. The next one opens with its own option byte, so a
      // string may switch between 8-bit and 16-bit characters midway. An empty CONTINUE body has
      // no option byte and is passed over.
      if (pos_ == seg_.size()) {
        if (!NextSegment()) return Failed(45, "Unicode String");
        if (pos_ == seg_.size()) continue;
        wide = seg_[pos_++] & 0x01;
        continue;
      }
      size_t avail = seg_.size() - pos_;
      // With one byte left in a wide segment n is 0: a 16-bit character split between two records
      // is refused. Without that check the loop would make no progress.
      size_t n = wide ? avail / 2 : avail;
      if (n > length) n = length;
      if (n == 0) return Failed(45, "Unicode String");
      if (wide)
        out->append(Utf16ToAnsi(seg_.data() + pos_, n));
      else
        out->append(reinterpret_cast<const char*>(seg_.data() + pos_), n);
      pos_ += wide ? 2 * n : n;
      length -= n;
    }
    // Rich-text runs (4 bytes each) and the extended data are not kept.
    size_t tail = runs * 4 + extra;
    // Unlike the characters, this data resumes in a CONTINUE record without an option byte, so the
    // bytes are counted straight through.
    while (ok_ && tail) {
      if (pos_ == seg_.size() && !NextSegment()) return Failed(45, "Unicode String End");
      size_t n = seg_.size() - pos_;
      if (n > tail) n = tail;
      pos_ += n;
      tail -= n;
    }
    return ok_;
  }

  bool Failed(int id, const char* label) {
    // Only the first failure writes a message, so later ones cannot hide the cause. An id of 0
    // fails the record without any message.
    if (ok_) {
      if (id) ctx_.Fail(id, label);
      ok_ = false;
    }
    return false;
  }

 private:
  bool Raw(void* out, size_t n, int id, const char* label) {
    // The usual case: the whole field lies in the current segment. A record that does not allow
    // continuation can succeed only here, or with a count of zero.
    if (ok_ && n <= seg_.size() - pos_) {
      if (n) std::memcpy(out, seg_.data() + pos_, n);
      pos_ += n;
      return true;
    }
    uint8_t* o = static_cast<uint8_t*>(out);
    // The field crosses a boundary and is gathered piece by piece: a 4-byte value with 3 bytes
    // left takes those 3, then 1 from the next segment. An empty segment gives k = 0 and the loop
    // moves on to the following one.
    while (ok_ && n) {
      if (pos_ == seg_.size() && !NextSegment()) return Failed(id, label);
      size_t k = seg_.size() - pos_;
      if (k > n) k = n;
      std::memcpy(o, seg_.data() + pos_, k);
      o += k;
      pos_ += k;
      n -= k;
    }
    return ok_;
  }

  // Moves on to the body of the CONTINUE record that must follow.
  bool NextSegment() {
    if (!continues_ || silent_) return false;
    uint8_t h[4];
    // Identifier and length are read together and not put back. If the identifier is a different
    // one, that record's header is already consumed, so reading cannot simply carry on from here.
    if (!ctx_.stream.Read(h, 4, nullptr)) return false;
    if (LoadLe16(h) != kIdContinue) {
      // Not a continuation: the record was cut short. No message for this.
      silent_ = true;
      // Clearing ok_ now also suppresses the message the caller would report when it sees false.
      Failed(0, nullptr);
      return false;
    }
    uint16_t length = LoadLe16(h + 2);
    // This overwrites the previous segment, so callers come here only once pos_ has reached its
    // end.
    seg_.resize(length);
    pos_ = 0;
    if (length && !ctx_.stream.Read(seg_.data(), length, nullptr)) return false;
    return true;
  }

  ReadContext& ctx_;
  const char* label_;
  std::vector<uint8_t>& seg_;
  size_t pos_ = 0;
  bool continues_ = false;
  bool silent_ = false;
  bool truncated_ = false;
  bool ok_ = true;
};

// Reads the length, checks it, then reads the body into `in`.
#define BEGIN(label, cond)                   \
  Body in(ctx, label);                       \
  if (!ReadLength(ctx, *this)) return false; \
  if (!(cond)) return ctx.Fail(44, label);   \
  if (!in.Load(length_)) return false

// --- BOF -------------------------------------------------------------------
class BofRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindBof; }
  uint16_t version_ = 0, type_ = 0, build_ = 0, year_ = 0;
};

class Bof34Record : public BofRecord {
 public:
  // The BIFF8 flag is left alone here; only the longer BOF below can set it.
  bool Read(ReadContext& ctx) override {
    BEGIN("BOF", length_ == 6);
    version_ = in.Le16();
    type_ = in.Le16();
    build_ = in.Le16();
    return in.Done();
  }
};

class Bof58Record : public BofRecord {
 public:
  bool Read(ReadContext& ctx) override {
    BEGIN("BOF", length_ == 8 || length_ == 16);
    version_ = in.Le16();
    type_ = in.Le16();
    build_ = in.Le16();
    year_ = in.Le16();
    in.Skip(in.Left());
    if (!in.Done()) return false;
    // Set only after the whole body has been read. From here on strings carry option bytes, and
    // the XF and DIMENSION readers expect their BIFF8 sizes. Version 0x0600 with an 8-byte body
    // keeps the older layout.
    if (version_ == 0x0600 && length_ == 16) ctx.stream.biff8_ = true;
    return true;
  }
};

class EofRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindEof; }
  bool Read(ReadContext& ctx) override {
    BEGIN("EOF", length_ == 0);
    return in.Done();
  }
};

// --- XF ----------------------------------------------------------------------
class Xf3Record : public XfRecord {
 public:
  bool Read(ReadContext& ctx) override {
    BEGIN("XF3", length_ == 12);
    font_ = in.U8();
    format_ = in.U8();
    type_ = in.Le16();
    in.Skip(in.Left());
    return in.Done();
  }
};

class Xf4Record : public XfRecord {
 public:
  bool Read(ReadContext& ctx) override {
    BEGIN("XF4", length_ == 12);
    // Font and format share one word, font in the low byte: 0x0305 gives font 5 and format 3.
    uint16_t w = in.Le16();
    font_ = w & 0xFF;
    format_ = w >> 8;
    type_ = in.Le16();
    in.Skip(in.Left());
    return in.Done();
  }
};

class Xf5Record : public XfRecord {
 public:
  bool Read(ReadContext& ctx) override {
    // The expected size depends on the flag set by the BOF record, so that record must have been
    // read first.
    BEGIN("XF5", length_ == (ctx.stream.biff8_ ? 20 : 16));
    font_ = in.Le16();
    format_ = in.Le16();
    type_ = in.Le16();
    in.Skip(in.Left());
    return in.Done();
  }
};

// --- FORMAT --------------------------------------------------------------------
class Format3Record : public NumberFormatRecord {
 public:
  // This record holds nothing but the string, so the 0 is a filler and CarriesIndex tells callers
  // not to use it.
  uint16_t GetFormatIndex() const override { return 0; }
  bool CarriesIndex() const override { return false; }
  bool Read(ReadContext& ctx) override {
    BEGIN("NUMBERFORMAT", length_ != 0);
    in.String(1, &format_);
    in.Skip(in.Left());
    return in.Done();
  }
};

class Format4Record : public NumberFormatRecord {
 public:
  uint16_t GetFormatIndex() const override { return index_; }
  // In BIFF4 the word before the string is unused; from BIFF5 on it is the index.
  bool CarriesIndex() const override { return carries_; }
  bool Read(ReadContext& ctx) override {
    BEGIN("NUMBERFORMAT", length_ >= 3);
    index_ = in.Le16();
    // The string's length field is two bytes wide in BIFF8 and one byte before it.
    in.String(ctx.stream.biff8_ ? 2 : 1, &format_);
    in.Skip(in.Left());
    carries_ = ctx.versionCode >= 8;
    return in.Done();
  }
  uint16_t index_ = 0;
  bool carries_ = false;
};

// --- small records ---------------------------------------------------------------
class StyleRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindStyle; }
  bool Read(ReadContext& ctx) override {
    // A built-in style is 4 bytes; a user-defined one carries its name after
    // the XF word instead. Workbooks with styles of their own are common, so
    // the name is skipped rather than the whole workbook refused.
    BEGIN("STYLE", length_ >= 4);
    uint16_t w = in.Le16();
    // The low 12 bits are the XF index and the top bit marks a built-in style: 0x8010 gives index
    // 16, built-in.
    xf_ = w & 0x0FFF;
    builtIn_ = (w & 0x8000) != 0;
    if (builtIn_ || length_ == 4) {
      styleId_ = in.U8();
      level_ = in.U8();
    }
    in.Skip(in.Left());
    return in.Done();
  }
  uint16_t xf_ = 0;
  bool builtIn_ = false;
  uint8_t styleId_ = 0, level_ = 0;
};

class DimensionRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindDimension; }
  bool Read(ReadContext& ctx) override {
    // BIFF8 stores the two row bounds in 32 bits. The low halves are kept and the high halves read
    // only to stay in step, which accounts for 14 bytes instead of 10.
    bool b8 = ctx.stream.biff8_;
    BEGIN("DIMENSION", length_ == (b8 ? 14 : 10));
    firstRow_ = in.Le16();
    if (b8) in.Le16();
    lastRow_ = in.Le16();
    if (b8) in.Le16();
    firstColumn_ = in.Le16();
    lastColumn_ = in.Le16();
    in.Le16();
    return in.Done();
  }
  uint16_t firstRow_ = 0, lastRow_ = 0, firstColumn_ = 0, lastColumn_ = 0;
};

class FilePassRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindFilePass; }
  bool Read(ReadContext& ctx) override {
    BEGIN("PASSWORD", length_ == 4);
    in.Bytes(key_, 4);
    return in.Done();
  }
  uint8_t key_[4] = {};
};

class Window1Record : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindWindow1; }
  bool Read(ReadContext& ctx) override {
    // Four frame words and the options make 10 bytes; the longer form adds four more words.
    BEGIN("WINDOW1", length_ == 18 || length_ == 10);
    for (uint16_t& v : frame_) v = in.Le16();
    options_ = in.Le16();
    if (length_ == 18)
      for (uint16_t& v : more_) v = in.Le16();
    return in.Done();
  }
  uint16_t frame_[4] = {}, options_ = 0, more_[4] = {};
};

class FontRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindFont; }
  bool Read(ReadContext& ctx) override {
    // The fixed fields take 14 bytes and the name's length byte makes 15, so an empty name still
    // fits before BIFF8.
    BEGIN("FONTFORMAT", length_ >= 15);
    height_ = in.Le16();
    attributes_ = in.Le16();
    colour_ = in.Le16();
    weight_ = in.Le16();
    escapement_ = in.Le16();
    underline_ = in.U8();
    family_ = in.U8();
    charset_ = in.U8();
    in.U8();
    in.String(1, &name_);
    in.Skip(in.Left());
    return in.Done();
  }
  uint16_t height_ = 0, attributes_ = 0, colour_ = 0, weight_ = 0, escapement_ = 0;
  uint8_t underline_ = 0, family_ = 0, charset_ = 0;
  std::string name_;
};

class RowRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindRow; }
  bool Read(ReadContext& ctx) override {
    BEGIN("ROW", length_ == 16);
    for (uint16_t& v : fields_) v = in.Le16();
    return in.Done();
  }
  uint16_t fields_[8] = {};
};

class ColInfoRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindColInfo; }
  bool Read(ReadContext& ctx) override {
    BEGIN("COLINFO", length_ == 12);
    first_ = in.Le16();
    last_ = in.Le16();
    width_ = in.Le16();
    xf_ = in.Le16();
    options_ = in.Le16();
    in.Le16();
    return in.Done();
  }
  uint16_t first_ = 0, last_ = 0, width_ = 0, xf_ = 0, options_ = 0;
};

// --- cells -------------------------------------------------------------------------
void ReadCellHeader(Body& in, CellRecord& c) {
  // These six bytes open every cell body, and the length checks of the cell readers count them. A
  // failure here is remembered by `in` and comes out at the caller's Done.
  c.row_ = in.Le16();
  c.column_ = in.Le16();
  c.xf_ = in.Le16();
}

class NumberCell : public NumberCellBase {
 public:
  bool Read(ReadContext& ctx) override {
    BEGIN("NUMBER", length_ == 14);
    ReadCellHeader(in, *this);
    value_ = in.F64();
    return in.Done();
  }
};

class LabelCell : public CellRecord {
 public:
  // The pointer is into the cell's own string and lasts no longer than the cell.
  const char* GetText() const override { return text_.c_str(); }
  bool Read(ReadContext& ctx) override {
    BEGIN("LABEL", length_ >= 8);
    ReadCellHeader(in, *this);
    in.String(2, &text_);
    in.Skip(in.Left());
    return in.Done();
  }
  std::string text_;
};

class RStringCell : public LabelCell {
 public:
  bool Read(ReadContext& ctx) override {
    BEGIN("RSTRING", length_ >= 9);
    ReadCellHeader(in, *this);
    in.String(2, &text_);
    runCount_ = in.U8();
    in.Skip(in.Left());  // the runs are not used
    return in.Done();
  }
  uint8_t runCount_ = 0;
};

class BoolErrBase : public CellRecord {
 public:
  // error_ decides what value_ means: value 1 with error 0 is the boolean true, while value 42
  // with error 1 is the text "#N/A".
  bool IsNumeric() const override { return error_ == 0; }
  bool IsBoolean() const override { return error_ == 0; }
  const char* GetText() const override { return error_ ? ErrorCodeText(value_) : nullptr; }
  double GetValue() const override { return value_; }
  uint8_t value_ = 0;
  uint8_t error_ = 0;
};

class BoolErrCell : public BoolErrBase {
 public:
  // Some writers pad the body; the first 8 bytes are the cell.
  bool Read(ReadContext& ctx) override {
    BEGIN("BOOLERR", length_ >= 8);
    ReadCellHeader(in, *this);
    value_ = in.U8();
    error_ = in.U8();
    in.Skip(in.Left());
    return in.Done();
  }
};

class Formula34Cell : public FormulaCellBase {
 public:
  bool Read(ReadContext& ctx) override {
    // 18 bytes are the cell header (6), the result (8), the options (2) and the formula length
    // (2).
    BEGIN("FORMULA", length_ >= 18);
    ReadCellHeader(in, *this);
    in.Bytes(result_, 8);
    options_ = in.Le16();
    ReadFormula(in);
    return in.Done();
  }

 protected:
  void ReadFormula(Body& in) {
    size_t n = in.Le16();
    // The stated length is cut to what the body holds, so an overlong formula is kept shortened
    // and does not fail the record. The cached result does not depend on it.
    if (n > in.Left()) n = in.Left();
    formula_.resize(n);
    in.Bytes(formula_.data(), n);
    in.Skip(in.Left());
  }
};

class Formula58Cell : public Formula34Cell {
 public:
  bool Read(ReadContext& ctx) override {
    BEGIN("FORMULA", length_ >= 22);
    ReadCellHeader(in, *this);
    in.Bytes(result_, 8);
    options_ = in.Le16();
    // Four extra bytes stand between the options and the formula length in this layout, hence the
    // minimum of 22 instead of 18.
    in.Skip(4);
    ReadFormula(in);
    return in.Done();
  }
};

// --- MULRK, SST ---------------------------------------------------------------------
}  // namespace

// Six header bytes and one packed 4-byte number.
bool RkCell::Read(ReadContext& ctx) {
  BEGIN("RKNUMBER", length_ == 10);
  ReadCellHeader(in, *this);
  value_ = DecodeRk(in.Le32());
  return in.Done();
}

// The base class doubles as the blank cell: a header with no value behind it.
bool CellRecord::Read(ReadContext& ctx) {
  BEGIN("CELLBLANK", length_ == 6);
  ReadCellHeader(in, *this);
  return in.Done();
}

bool StringRecord::Read(ReadContext& ctx) {
  BEGIN("FORMULA", length_ >= 2);
  in.AllowContinue();  // a long result runs on into CONTINUE records
  in.String(2, &text_);
  if (in.ok()) in.Skip(in.Left());
  return in.Done();
}

bool DateModeRecord::Read(ReadContext& ctx) {
  BEGIN("1904", length_ == 2);
  is1904_ = in.Le16();
  return in.Done();
}

bool MulRkRecord::Read(ReadContext& ctx) {
  BEGIN("MULTIPLERK", length_ >= 6);
  row_ = in.Le16();
  firstColumn_ = in.Le16();
  // The count comes from the body length, not from the column fields. Row, first and last column
  // take 6 bytes and an entry takes 6, so a length of 24 gives 3 entries. Surplus bytes are
  // skipped at the end.
  size_t count = (length_ - 6u) / 6u;
  entries_.resize(count);
  for (RkEntry& e : entries_) {
    e.xf = in.Le16();
    e.rk = in.Le32();
  }
  lastColumn_ = in.Le16();
  in.Skip(in.Left());
  return in.Done();
}

bool SstRecord::Read(ReadContext& ctx) {
  BEGIN("SST", length_ >= 8);
  in.AllowContinue();
  total_ = in.Le32();
  uint32_t unique = in.Le32();
  // The two counts must be sound before the table is created, since the second one drives the
  // loop.
  if (!in.Done()) return false;
  strings_ = std::make_shared<SharedStrings>();
  // No memory is reserved from the stated count. The table grows with the strings actually read,
  // so an inflated count ends in a failed read once the data runs out.
  for (uint32_t i = 0; i < unique; ++i) {
    std::string s;
    if (!in.String(2, &s)) return false;
    strings_->push_back(std::move(s));
  }
  in.Skip(in.Left());
  return in.Done();
}

bool LabelSstCell::Read(ReadContext& ctx) {
  BEGIN("LABELSST", length_ >= 10);
  ReadCellHeader(in, *this);
  sstXf_ = xf_;
  index_ = in.Le32();
  in.Skip(in.Left());
  // Only the index and the table are stored; the text is looked up on demand. The table must
  // therefore be in the context before this cell is read, and an index outside it is not an error
  // here.
  sst_ = ctx.sst;
  return in.Done();
}

const char* LabelSstCell::GetText() const {
  // A missing table or an index past its end reads as empty text.
  if (!sst_ || index_ >= sst_->size()) return "";
  return (*sst_)[index_].c_str();
}

bool UnregisteredRecord::Read(ReadContext& ctx) {
  // Files of a later format announce themselves with this high byte.
  if ((id_ >> 8) == 0x61) return ctx.Fail(49);
  if (!ReadLength(ctx, *this)) return false;
  // The body goes into the record's own buffer, not the shared one, and reading it also brings the
  // stream to the next record.
  body_.resize(length_);
  if (length_ && !ctx.stream.Read(body_.data(), length_, nullptr)) return ctx.Fail(43, "Unknown");
  return true;
}

bool FormulaCellBase::IsNumeric() const {
  if (!IsSpecial()) return true;
  // For special results byte 0 is the kind: 0 text, 1 boolean, 2 error, 3 empty. Kind 3 counts as
  // numeric with value 0, although GetText answers an empty string for it.
  return result_[0] == 1 || result_[0] == 3;
}

double FormulaCellBase::GetValue() const {
  if (!IsSpecial()) {
    return std::bit_cast<double>(LoadLe64(result_));
  }
  // The boolean sits in byte 2 of the result; the other special kinds have no number and give 0.
  if (result_[0] == 1) return result_[2] ? 1.0 : 0.0;
  return 0.0;
}

const char* FormulaCellBase::GetText() const {
  // Null means the value is a number or a boolean and has to be taken from GetValue.
  if (!IsSpecial()) return nullptr;
  switch (result_[0]) {
    // The text itself is in a separate string record; as long as none is attached the cell reads
    // as empty.
    case 0: return string_ ? string_->GetText() : "";
    case 1: return nullptr;
    case 2: return ErrorCodeText(result_[2]);
    default: return "";
  }
}

double DecodeRk(uint32_t rk) {
  double v;
  // Bit 1 selects a signed 30-bit integer, bit 0 a division by 100. 0x7A is 122 >> 2 = 30, 0x7B is
  // 0.3, and 0xFFFFFFFE is -1 because the shift keeps the sign.
  if (rk & 0x02) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    // Otherwise the upper 30 bits are the top of a double whose remaining bits are zero.
    // 0x3FF00000 becomes 1.0 and 0x3FF00001 becomes 0.01. The two flag bits must be masked off
    // first.
    uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  if (rk & 0x01) v /= 100.0;
  return v;
}

const char* ErrorCodeText(uint8_t code) {
  switch (code) {
    case 0: return "#NULL!";
    case 7: return "#DIV/0!";
    case 15: return "#VALUE!";
    case 23: return "#REF!";
    case 29: return "#NAME?";
    case 36: return "#NUM!";
    case 42: return "#N/A";
    default: return "UNDEFINED ERROR";
  }
}

// --- registry ------------------------------------------------------------------------
namespace {

// Keeping the list head inside a function has it initialized whenever a registrar first needs it
// during static initialization.
RecordDescriptor*& Head() {
  static RecordDescriptor* head = nullptr;
  return head;
}

template <typename T>
BiffRecord* Make(RecordArena& arena) {
  return arena.Make<T>();
}

// The descriptor is linked into the list in place, not copied, so a Registrar must have static
// lifetime.
struct Registrar {
  Registrar(uint16_t id, BiffRecord* (*factory)(RecordArena&)) : descriptor{id, factory, nullptr} {
    RecordRegistry::Add(&descriptor);
  }
  RecordDescriptor descriptor;
};

// The identifier is part of the variable's name, so registering the same spelling twice in this
// scope does not compile.
#define REGISTER(id, cls) Registrar reg_##id(id, &Make<cls>)

// Several identifiers may share a class when the body layout is the same or the reader adapts to
// it; id_ tells them apart afterwards.
REGISTER(0x0209, Bof34Record);
REGISTER(0x0409, Bof34Record);
REGISTER(0x0809, Bof58Record);
REGISTER(0x000A, EofRecord);
REGISTER(0x0243, Xf3Record);
REGISTER(0x0443, Xf4Record);
REGISTER(0x00E0, Xf5Record);
REGISTER(0x001E, Format3Record);
REGISTER(0x041E, Format4Record);
REGISTER(0x0093, StyleRecord);
REGISTER(0x0200, DimensionRecord);
REGISTER(0x0000, DimensionRecord);
REGISTER(0x0201, CellRecord);
REGISTER(0x0001, CellRecord);
REGISTER(0x0203, NumberCell);
REGISTER(0x0003, NumberCell);
REGISTER(0x027E, RkCell);
REGISTER(0x007E, RkCell);
REGISTER(0x0204, LabelCell);
REGISTER(0x0004, LabelCell);
REGISTER(0x00D6, RStringCell);
REGISTER(0x0205, BoolErrCell);
REGISTER(0x0005, BoolErrCell);
REGISTER(0x0206, Formula34Cell);
REGISTER(0x0406, Formula34Cell);
REGISTER(0x0006, Formula58Cell);
REGISTER(0x0207, StringRecord);
REGISTER(0x0007, StringRecord);
REGISTER(0x002F, FilePassRecord);
REGISTER(0x003D, Window1Record);
REGISTER(0x0022, DateModeRecord);
REGISTER(0x00BD, MulRkRecord);
REGISTER(0x0031, FontRecord);
REGISTER(0x0208, RowRecord);
REGISTER(0x007D, ColInfoRecord);
REGISTER(0x00FD, LabelSstCell);
REGISTER(0x00FC, SstRecord);

// Factories indexed by record identifier; null marks an identifier nobody registered.
BiffRecord* (*g_lookup[RecordRegistry::kSlots])(RecordArena&) = {};
bool g_lookupBuilt = false;

}  // namespace

void RecordRegistry::Add(RecordDescriptor* descriptor) {
  // Descriptors are put in front, so the list runs from the latest registration to the earliest.
  descriptor->next = Head();
  Head() = descriptor;
}

BiffRecord* RecordRegistry::Create(uint16_t id, RecordArena& arena) {
  if (!g_lookupBuilt) {
    // The table is filled once, at the first Create, and descriptors added later are not seen. If
    // two share an identifier, the one registered first wins, because it is visited last and
    // overwrites the other.
    for (RecordDescriptor* d = Head(); d; d = d->next)
      if (d->id < kSlots) g_lookup[d->id] = d->factory;
    g_lookupBuilt = true;
  }
  // An identifier beyond the table or without a factory still yields a record, so callers can read
  // past it. The arena owns the result; it must not be deleted.
  BiffRecord* r =
      id < kSlots && g_lookup[id] ? g_lookup[id](arena) : arena.Make<UnregisteredRecord>();
  // Factories take no identifier, so it is set here, before Read, where UnregisteredRecord relies
  // on it.
  r->id_ = id;
  return r;
}

// --- the arena -------------------------------------------------------------------------

namespace {
constexpr size_t kArenaBlock = 256 * 1024;
}

RecordArena::~RecordArena() {
  // Records are placed in raw blocks, so their destructors must be called by hand, newest first.
  // Null entries were already destroyed by DropLast. The blocks themselves are released afterwards
  // with the members.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
    if (*it) (*it)->~BiffRecord();
}

void RecordArena::DropLast(BiffRecord* r) {
  // Anything but the newest record is left alone and lives until the arena goes.
  if (owned_.empty() || owned_.back() != r) return;
  r->~BiffRecord();
  // The null keeps the arena's destructor from destroying the record twice. Its bytes are not
  // reused.
  owned_.back() = nullptr;
}

void* RecordArena::Allocate(size_t size, size_t align) {
  // Bytes needed to reach the next aligned address: with align 8 and an address ending in 3 the
  // pad is 5, and the outer modulo turns a pad of 8 into 0.
  size_t pad = (align - reinterpret_cast<uintptr_t>(free_) % align) % align;
  if (!free_ || pad + size > left_) {
    // A request larger than a block gets one of its own size, with align added so that padding
    // always fits. What was left of the previous block is abandoned; earlier blocks never move, so
    // record pointers stay valid.
    const size_t n = size + align > kArenaBlock ? size + align : kArenaBlock;
    blocks_.emplace_back(new unsigned char[n]);
    free_ = blocks_.back().get();
    left_ = n;
    // The new block starts at a different address, so the padding has to be worked out again.
    pad = (align - reinterpret_cast<uintptr_t>(free_) % align) % align;
  }
  void* at = free_ + pad;
  free_ += pad + size;
  left_ -= pad + size;
  return at;
}

}  // namespace tvstd::xls
