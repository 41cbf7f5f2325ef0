// BIFF record objects: one class per record identifier the reader knows, an
// unregistered class for the rest, and the process-wide registry that maps
// identifiers to classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tvstd/abi.h"
#include "xls/biff_stream.h"

namespace tvstd::xls {

enum RecordKind : int16_t {
  kKindUnknown = -1,  // also the SST
  kKindDimension = 0,
  kKindCell = 1,
  kKindString = 7,
  kKindRow = 8,
  kKindBof = 9,
  kKindEof = 10,
  kKindFormat = 30,
  kKindDateMode = 34,
  kKindFilePass = 47,
  kKindFont = 49,
  kKindWindow1 = 61,
  kKindXf = 67,
  kKindColInfo = 125,
  kKindStyle = 147,
  kKindMulRk = 189,
};

constexpr size_t kErrorTextSize = 512;

using SharedStrings = std::vector<std::string>;

// What a record reader needs beside its stream: where its message goes, in
// which language, and the shared string table read so far.
struct ReadContext {
  BiffStream& stream;
  char* error;  // kErrorTextSize bytes
  const TvInstanceRecord* instance;
  tv_addr_t module;
  const SharedStrings* sst;  // owned by its SST record
  int versionCode = 0;       // of the workbook, once its first BOF is read
  // The body of the record being read: one buffer for every record, since
  // only one is read at a time.
  std::vector<uint8_t> body = {};

  // Writes message id (with label as its %s argument) and returns false.
  bool Fail(int id, const char* label = nullptr);
};

class BiffRecord {
 public:
  virtual ~BiffRecord() = default;
  virtual RecordKind GetKind() const = 0;
  // Reads the body length and the body, leaving the stream at the next header.
  virtual bool Read(ReadContext& ctx) = 0;

  uint16_t id_ = 0;
  uint16_t length_ = 0;
};

// Every cell class. Reads a BLANK body and answers as a blank cell.
class CellRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindCell; }
  bool Read(ReadContext& ctx) override;
  virtual bool IsNumeric() const { return false; }
  // A numeric cell that holds a truth value (its value 0 or 1).
  virtual bool IsBoolean() const { return false; }
  virtual const char* GetText() const { return ""; }
  virtual double GetValue() const { return 0.0; }

  uint16_t row_ = 0;
  uint16_t column_ = 0;
  uint16_t xf_ = 0;
};

class NumberCellBase : public CellRecord {
 public:
  bool IsNumeric() const override { return true; }
  const char* GetText() const override { return nullptr; }
  double GetValue() const override { return value_; }
  double value_ = 0.0;
};

class RkCellBase : public NumberCellBase {};

// Also the class of the cells a MULRK record is expanded into.
class RkCell : public RkCellBase {
 public:
  bool Read(ReadContext& ctx) override;
};

class StringRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindString; }
  bool Read(ReadContext& ctx) override;
  virtual const char* GetText() const { return text_.c_str(); }
  std::string text_;
};

class FormulaCellBase : public CellRecord {
 public:
  bool IsNumeric() const override;
  bool IsBoolean() const override { return IsSpecial() && result_[0] == 1; }
  const char* GetText() const override;
  double GetValue() const override;
  bool IsSpecial() const { return result_[6] == 0xFF && result_[7] == 0xFF; }
  bool WaitsForString() const { return IsSpecial() && result_[0] == 0; }

  uint8_t result_[8] = {};
  uint16_t options_ = 0;
  std::vector<uint8_t> formula_;
  const StringRecord* string_ = nullptr;  // owned by the workbook
};

class XfRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindXf; }
  bool IsCellXf() const { return !(type_ & 0x0400); }
  uint16_t ParentStyle() const { return static_cast<uint16_t>(type_ >> 4); }
  uint16_t font_ = 0;
  uint16_t format_ = 0;
  uint16_t type_ = 0;
};

class NumberFormatRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindFormat; }
  virtual uint16_t GetFormatIndex() const = 0;
  // Whether the record names its format index (BIFF5 and later) or is known by
  // its position among the FORMAT records (BIFF3 and BIFF4).
  virtual bool CarriesIndex() const = 0;
  std::string format_;
};

class DateModeRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindDateMode; }
  bool Read(ReadContext& ctx) override;
  uint16_t is1904_ = 0;
};

struct RkEntry {
  uint16_t xf;
  uint32_t rk;
};

class MulRkRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindMulRk; }
  bool Read(ReadContext& ctx) override;
  uint16_t row_ = 0;
  uint16_t firstColumn_ = 0;
  uint16_t lastColumn_ = 0;
  std::vector<RkEntry> entries_;
};

class SstRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindUnknown; }
  bool Read(ReadContext& ctx) override;
  uint32_t total_ = 0;
  std::shared_ptr<SharedStrings> strings_;
};

class LabelSstCell : public CellRecord {
 public:
  bool Read(ReadContext& ctx) override;
  const char* GetText() const override;
  uint16_t sstXf_ = 0;
  uint32_t index_ = 0;
  const SharedStrings* sst_ = nullptr;  // owned by its SST record
};

class UnregisteredRecord : public BiffRecord {
 public:
  RecordKind GetKind() const override { return kKindUnknown; }
  bool Read(ReadContext& ctx) override;
  std::vector<uint8_t> body_;
};

double DecodeRk(uint32_t rk);
// Text of a BOOLERR or formula error code.
const char* ErrorCodeText(uint8_t code);

// Record identifiers the loader treats specially.
constexpr uint16_t kIdBof3 = 0x0209, kIdBof4 = 0x0409, kIdBof58 = 0x0809, kIdBof2 = 0x0009;
constexpr uint16_t kIdContinue = 0x003C;
inline bool IsBofId(uint16_t id) { return id == kIdBof3 || id == kIdBof4 || id == kIdBof58; }

// Owns the records of a workbook. A workbook holds a record for each of its
// cells, hundreds of thousands of small objects: they are placed one after
// the other in large blocks instead of one heap block each, and destroyed
// together with the arena.
class RecordArena {
 public:
  RecordArena() = default;
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  ~RecordArena();

  // A new T in the arena. Throws std::bad_alloc when memory runs out.
  template <typename T>
  T* Make() {
    owned_.push_back(nullptr);
    T* record = new (Allocate(sizeof(T), alignof(T))) T();
    owned_.back() = record;
    return record;
  }
  // Destroys the record made last, when it is r (its bytes stay in the arena).
  void DropLast(BiffRecord* r);

 private:
  void* Allocate(size_t size, size_t align);

  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  unsigned char* free_ = nullptr;
  size_t left_ = 0;
  std::vector<BiffRecord*> owned_;  // in order of making
};

// Process-wide list of record classes, filled by static initialisers; the
// lookup array is built from it on first use.
struct RecordDescriptor {
  uint16_t id;
  BiffRecord* (*factory)(RecordArena&);
  RecordDescriptor* next;
};

class RecordRegistry {
 public:
  static constexpr uint16_t kSlots = 0x810;
  static void Add(RecordDescriptor* descriptor);
  // A new record object for id in the arena: its registered class, else an
  // unregistered record. Throws std::bad_alloc when memory runs out.
  static BiffRecord* Create(uint16_t id, RecordArena& arena);
};

}  // namespace tvstd::xls
