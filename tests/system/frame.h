// A hand-filled call context for the system routines: integer, string and
// handle arguments (a handle passed as the address of its slot), a result
// buffer, an instance record, and readers for the result and the error.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "tvstd/abi.h"

namespace tvstd::testing {

// Arguments are added by chained calls, Call hands the context to a routine, and the readers then
// look at what it left behind. The context holds bare addresses into the frame's own vectors, so
// the frame must live as long as the context is in use.
class Frame {
 public:
  // The 16 bytes beyond the stated capacity are not announced to the routine, and the 0xCC fill
  // makes untouched bytes recognisable.
  explicit Frame(int overload, uint32_t capacity = 1025) : result_(capacity + 16u, '\xCC') {
    std::memset(&ctx_, 0, sizeof ctx_);
    std::memset(&inst_, 0, sizeof inst_);
    ctx_.overload = static_cast<int16_t>(overload);
    ctx_.resultType = TV_R_ANY;
    ctx_.resultCapacity = capacity;
    ctx_.instance = reinterpret_cast<tv_addr_t>(&inst_);
    // Element 0 is a placeholder: arguments count from 1, so IntArg(1) reads the first one.
    values_.push_back(nullptr);
    types_.push_back(0);
    sizes_.push_back(0);
    flags_.push_back(0);
  }
  // A copy would still point into the original's buffers and would release the same error items a
  // second time.
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() { ReleaseErrorItems(ctx_.error.items, ctx_.error.itemCount); }

  Frame& Int(int64_t v) {
    // Keeps the low 32 bits, so a handle given as 0xFFFFFFFF arrives as -1.
    auto i = static_cast<int32_t>(v);
    return Add(&i, sizeof i, TV_T_LONG, sizeof i);
  }
  Frame& Handle(tv_addr_t h) { return Add(&h, sizeof h, TV_T_ULONG, sizeof h); }
  Frame& Str(const std::string& s) {
    std::vector<char> b(s.begin(), s.end());
    b.push_back('\0');
    storage_.push_back(std::move(b));
    // The stored bytes include the NUL, the size passed does not.
    return Push(storage_.back().data(), TV_T_STRING, static_cast<uint16_t>(s.size()));
  }

  TvInstanceRecord& Instance() { return inst_; }
  // Calls on an instance that outlives the frame.
  Frame& On(TvInstanceRecord* inst) {
    ctx_.instance = reinterpret_cast<tv_addr_t>(inst);
    return *this;
  }
  TvCallContext* Context() {
    // Addresses are taken here and not while adding, because push_back may move the vectors. The
    // count leaves out element 0.
    ctx_.argCount = static_cast<int16_t>(values_.size() - 1);
    ctx_.argValues = reinterpret_cast<tv_addr_t>(values_.data());
    ctx_.argTypes = reinterpret_cast<tv_addr_t>(types_.data());
    ctx_.argSizes = reinterpret_cast<tv_addr_t>(sizes_.data());
    ctx_.argFlags = reinterpret_cast<tv_addr_t>(flags_.data());
    ctx_.resultBuffer = reinterpret_cast<tv_addr_t>(result_.data());
    return &ctx_;
  }
  int Call(TvRoutine routine) { return routine(Context()); }

  bool HasResult() const { return ctx_.resultType != TV_R_ANY; }
  uint8_t ResultType() const { return ctx_.resultType; }
  // Relies on the stored length, not on a NUL, so it is meaningful only after a string result.
  std::string String() const { return std::string(result_.data(), ctx_.resultLength); }
  int16_t Short() const { return Load<int16_t>(); }
  int32_t Long() const { return Load<int32_t>(); }
  tv_addr_t HandleResult() const { return Load<tv_addr_t>(); }
  uint32_t ErrorId() const { return ctx_.lastMessageId; }
  // An argument's value as the routine left it, and its flag.
  int32_t IntArg(int i) const {
    // Copied bytewise because the value lies in a char buffer.
    int32_t v;
    std::memcpy(&v, values_[static_cast<size_t>(i)], sizeof v);
    return v;
  }
  uint8_t Flag(int i) const { return flags_[static_cast<size_t>(i)]; }

 private:
  Frame& Add(const void* p, size_t n, uint8_t type, uint16_t size) {
    // The argument is copied, so the caller's local may vanish before the call.
    std::vector<char> b(static_cast<const char*>(p), static_cast<const char*>(p) + n);
    storage_.push_back(std::move(b));
    return Push(storage_.back().data(), type, size);
  }
  Frame& Push(void* p, uint8_t type, uint16_t size) {
    values_.push_back(p);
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
  // Adding to the end of a deque leaves its elements in place, which keeps the addresses in
  // values_ valid.
  std::deque<std::vector<char>> storage_;
  std::vector<void*> values_;
  std::vector<uint8_t> types_;
  std::vector<uint16_t> sizes_;
  std::vector<uint8_t> flags_;
  std::vector<char> result_;
};

}  // namespace tvstd::testing
