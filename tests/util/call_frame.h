// A hand-filled call context for routine tests: arguments in their declared
// forms, a result buffer of chosen capacity, an instance record with its
// language, and readers for the result and the reported error.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "tvstd/abi.h"

namespace tvstd::testing {

class CallFrame {
 public:
  explicit CallFrame(int overload, uint8_t resultType = TV_R_ANY, uint32_t capacity = 255)
      : result_(capacity + 1u + 16u, '\xCC') {
    std::memset(&ctx_, 0, sizeof ctx_);
    std::memset(&inst_, 0, sizeof inst_);
    ctx_.overload = static_cast<int16_t>(overload);
    ctx_.resultType = resultType;
    ctx_.resultCapacity = capacity;
    ctx_.instance = reinterpret_cast<tv_addr_t>(&inst_);
    values_.push_back(nullptr);  // element 0 is not used
    types_.push_back(0);
    sizes_.push_back(0);
    flags_.push_back(0);
  }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  ~CallFrame() { ReleaseErrorItems(ctx_.error.items, ctx_.error.itemCount); }

  CallFrame& Language(uint16_t language) {
    inst_.language = language;
    return *this;
  }
  // Codes 0x02, 0x04, 0x0C: a 32-bit integer.
  CallFrame& Int(int32_t v) {
    std::vector<char> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return Add(std::move(b), TV_T_LONG, sizeof v);
  }
  // Code 0x08: NUL-terminated characters; size counts them.
  CallFrame& Str(const std::string& s) {
    std::vector<char> b(s.begin(), s.end());
    b.push_back('\0');
    return Add(std::move(b), TV_T_STRING, static_cast<uint16_t>(s.size()));
  }
  // Code 0x0B: bytes with the size the host passes (by default their count).
  CallFrame& Bytes(const std::string& s) { return Bytes(s, static_cast<uint16_t>(s.size())); }
  CallFrame& Bytes(const std::string& s, uint16_t size) {
    std::vector<char> b(s.begin(), s.end());
    b.push_back('\0');
    return Add(std::move(b), TV_T_STRING, size);
  }

  TvCallContext* Context() {
    ctx_.argCount = static_cast<int16_t>(values_.size() - 1);
    ctx_.argValues = reinterpret_cast<tv_addr_t>(values_.data());
    ctx_.argTypes = reinterpret_cast<tv_addr_t>(types_.data());
    ctx_.argSizes = reinterpret_cast<tv_addr_t>(sizes_.data());
    ctx_.argFlags = reinterpret_cast<tv_addr_t>(flags_.data());
    ctx_.resultBuffer = reinterpret_cast<tv_addr_t>(result_.data());
    return &ctx_;
  }
  int Call(TvRoutine routine) { return routine(Context()); }

  uint8_t ResultType() const { return ctx_.resultType; }
  uint32_t ResultLength() const { return ctx_.resultLength; }
  std::string String() const { return std::string(result_.data(), ctx_.resultLength); }
  // True when a NUL follows the stored string within the capacity.
  bool Terminated() const {
    return ctx_.resultLength <= ctx_.resultCapacity && result_[ctx_.resultLength] == '\0';
  }
  int16_t Short() const { return Load<int16_t>(); }
  int32_t Long() const { return Load<int32_t>(); }
  double Real() const { return Load<double>(); }
  uint32_t ErrorId() const { return ctx_.lastMessageId; }
  std::string ErrorText() const {
    if (!ctx_.error.items) return {};
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<const void*>(ctx_.error.items), sizeof item);
    return item.text ? reinterpret_cast<const char*>(item.text) : "";
  }

 private:
  CallFrame& Add(std::vector<char> bytes, uint8_t type, uint16_t size) {
    storage_.push_back(std::move(bytes));
    values_.push_back(storage_.back().data());
    types_.push_back(type);
    sizes_.push_back(size);
    flags_.push_back(0);
    return *this;
  }
  template <typename T>
  T Load() const {
    T v;
    std::memcpy(&v, result_.data(), sizeof v);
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
