// A hand-filled call context for routine tests: arguments in their declared
// forms, a result buffer of chosen capacity prefilled with 0xCC, an instance
// record (the frame's own, or one that outlives it), and readers for the
// result, for the arguments as the routine left them and for the reported
// error, whose texts are given back when the frame goes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "euro/currency.h"
#include "support/values.h"
#include "tvstd/abi.h"

namespace tvstd::testing {

// A result capacity with room for the longest texts the system routines answer.
inline constexpr uint32_t kWideResult = 1025;

// An argument of a case table: a 32-bit integer or a string (code 0x08).
using Arg = std::variant<int32_t, std::string>;

class CallFrame {
 public:
  explicit CallFrame(int overload, uint8_t resultType = TV_R_ANY, uint32_t capacity = 255)
      : CallFrame(Place{}, nullptr, overload, resultType, capacity) {}
  // A call on an instance that outlives the frame.
  CallFrame(TvInstanceRecord& inst, int overload, uint8_t resultType, uint32_t capacity = 255)
      : CallFrame(Place{}, &inst, overload, resultType, capacity) {}
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  // The host gives error texts back with command 9.
  ~CallFrame() { DLL_bCommande(TV_CMD_RELEASE_RECORD, 0, Addr(&ctx_.error)); }

  // The frame's own instance record.
  TvInstanceRecord& Instance() { return inst_; }
  CallFrame& Language(uint16_t language) {
    inst_.language = language;
    return *this;
  }
  CallFrame& On(TvInstanceRecord* inst) {
    ctx_.instance = Addr(inst);
    return *this;
  }

  // Codes 0x02, 0x04, 0x0C: a 32-bit integer.
  CallFrame& Int(int64_t v) {
    const auto i = static_cast<int32_t>(v);
    return Add(&i, sizeof i, TV_T_LONG, sizeof i);
  }
  CallFrame& Int16(int16_t v) { return Add(&v, sizeof v, TV_T_SHORT, sizeof v); }
  CallFrame& Float(float v) { return Add(&v, sizeof v, TV_T_FLOAT, sizeof v); }
  // Code 0x08: NUL-terminated characters; size counts them.
  CallFrame& Str(const std::string& s) {
    return Add(s.c_str(), s.size() + 1, TV_T_STRING, static_cast<uint16_t>(s.size()));
  }
  // NUL-terminated characters whose size counts the NUL as well.
  CallFrame& StrZ(const std::string& s) {
    return Add(s.c_str(), s.size() + 1, TV_T_STRING, static_cast<uint16_t>(s.size() + 1));
  }
  // Code 0x0B: bytes with the size the host passes (by default their count).
  CallFrame& Bytes(const std::string& s) { return Bytes(s, static_cast<uint16_t>(s.size())); }
  CallFrame& Bytes(const std::string& s, uint16_t size) {
    return Add(s.c_str(), s.size() + 1, TV_T_STRING, size);
  }
  // A 10-byte currency from its text, with the flag the host gives it.
  CallFrame& Money(const char* text, uint8_t flag = 0) {
    Currency c;
    CurrencyFromText(text, &c);
    uint8_t b[10];
    c.ToBytes(b);
    return Add(b, sizeof b, TV_T_CURRENCY, sizeof b, flag);
  }
  // A handle or window, passed as the address of its slot.
  CallFrame& Handle(tv_addr_t h, uint8_t type = TV_T_ULONG) {
    return Add(&h, sizeof h, type, sizeof h);
  }

  CallFrame& Args(const std::vector<Arg>& args) {
    for (const Arg& a : args) {
      if (std::holds_alternative<int32_t>(a)) {
        Int(std::get<int32_t>(a));
      } else {
        Str(std::get<std::string>(a));
      }
    }
    return *this;
  }

  TvCallContext* Context() {
    ctx_.argCount = static_cast<int16_t>(values_.size() - 1);
    ctx_.argValues = Addr(values_.data());
    ctx_.argTypes = Addr(types_.data());
    ctx_.argSizes = Addr(sizes_.data());
    ctx_.argFlags = Addr(flags_.data());
    ctx_.resultBuffer = Addr(result_.data());
    return &ctx_;
  }
  int Call(TvRoutine routine) { return routine(Context()); }

  bool HasResult() const { return ctx_.resultType != TV_R_ANY; }
  uint8_t ResultType() const { return ctx_.resultType; }
  uint32_t ResultLength() const { return ctx_.resultLength; }
  std::string String() const { return std::string(result_.data(), ctx_.resultLength); }
  // The result up to its first NUL, whatever length was stored.
  std::string Text() const {
    return std::string(result_.begin(), std::find(result_.begin(), result_.end(), '\0'));
  }
  // True when a NUL follows the stored string within the capacity.
  bool Terminated() const {
    return ctx_.resultLength <= ctx_.resultCapacity && result_[ctx_.resultLength] == '\0';
  }
  int16_t Short() const { return Load<int16_t>(result_.data()); }
  int32_t Long() const { return Load<int32_t>(result_.data()); }
  double Real() const { return Load<double>(result_.data()); }
  tv_addr_t HandleResult() const { return Load<tv_addr_t>(result_.data()); }
  std::string MoneyResult() const { return CurrencyToText(Currency::FromBytes(result_.data())); }

  uint32_t ErrorId() const { return ctx_.lastMessageId; }
  std::string ErrorText() const {
    if (!ctx_.error.items) return {};
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<const void*>(ctx_.error.items), sizeof item);
    return item.text ? reinterpret_cast<const char*>(item.text) : "";
  }

  // An argument's value as the routine left it, and its flag.
  int32_t IntArg(int i) const { return Load<int32_t>(values_[static_cast<size_t>(i)]); }
  std::string MoneyArg(int i) const {
    return CurrencyToText(Currency::FromBytes(values_[static_cast<size_t>(i)]));
  }
  uint8_t Flag(int i) const { return flags_[static_cast<size_t>(i)]; }

 private:
  struct Place {};
  CallFrame(Place, TvInstanceRecord* inst, int overload, uint8_t resultType, uint32_t capacity)
      : result_(capacity + 1u + 16u, '\xCC') {
    std::memset(&ctx_, 0, sizeof ctx_);
    std::memset(&inst_, 0, sizeof inst_);
    ctx_.overload = static_cast<int16_t>(overload);
    ctx_.resultType = resultType;
    ctx_.resultCapacity = capacity;
    ctx_.instance = Addr(inst ? inst : &inst_);
    values_.push_back(nullptr);  // element 0 is not used
    types_.push_back(0);
    sizes_.push_back(0);
    flags_.push_back(0);
  }

  // Every value gets at least 16 bytes, zero beyond it: room for a routine's
  // in-place conversion of a short or a float to a wider number.
  CallFrame& Add(const void* p, size_t n, uint8_t type, uint16_t size, uint8_t flag = 0) {
    storage_.emplace_back(std::max<size_t>(n, 16), '\0');
    std::memcpy(storage_.back().data(), p, n);
    values_.push_back(storage_.back().data());
    types_.push_back(type);
    sizes_.push_back(size);
    flags_.push_back(flag);
    return *this;
  }
  template <typename T>
  static T Load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  TvCallContext ctx_;
  TvInstanceRecord inst_;
  std::deque<std::vector<char>> storage_;
  std::vector<void*> values_;
  std::vector<uint8_t> types_;
  std::vector<uint16_t> sizes_;
  std::vector<uint8_t> flags_;
  std::vector<char> result_;
};

}  // namespace tvstd::testing
