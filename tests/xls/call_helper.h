// A call context as the host fills it, for calling the xls routines directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tvstd/abi.h"

namespace xlstest {

// Builds a call context by hand and passes it to a routine, then reads back what the routine
// wrote. Str, Int and Overload gather the inputs, Run lays them out as parallel arrays and makes
// the call, and Short or Text decodes the result buffer. The context holds raw addresses into this
// object's own vectors, so the object must stay alive and unchanged while the routine runs.
class Call {
 public:
  // The buffer is 16 bytes longer than the capacity announced, so 1000 gives 1016 zeroed bytes.
  Call(uint8_t resultType, TvInstanceRecord* inst, uint32_t capacity = 1000)
      : result_(capacity + 16, '\0') {
    ctx_ = {};
    ctx_.resultType = resultType;
    ctx_.resultBuffer = reinterpret_cast<tv_addr_t>(result_.data());
    ctx_.resultCapacity = capacity;
    ctx_.instance = reinterpret_cast<tv_addr_t>(inst);
  }
  Call& Str(const std::string& s) {
    strings_.push_back(s);
    return *this;
  }
  Call& Int(int32_t v) {
    ints_.push_back(v);
    kinds_.push_back(kInt);
    return *this;
  }
  Call& Overload(int16_t o) {
    ctx_.overload = o;
    return *this;
  }

  int Run(int(TVSTD_CALL* routine)(TvCallContext*)) {
    // Arguments in order: the strings first when given (only xlsOuvre takes one).
    values_.assign(1, 0);
    types_.assign(1, 0);
    sizes_.assign(1, 0);
    flags_.assign(1, 'C');
    for (std::string& s : strings_) {
      values_.push_back(reinterpret_cast<tv_addr_t>(s.c_str()));
      types_.push_back(TV_T_STRING);
      sizes_.push_back(static_cast<uint16_t>(s.size()));
      flags_.push_back('C');
    }
    // Bound by reference because the address stored must be that of the element in ints_, not of a
    // loop copy.
    for (int32_t& v : ints_) {
      values_.push_back(reinterpret_cast<tv_addr_t>(&v));
      types_.push_back(TV_T_LONG);
      sizes_.push_back(4);
      flags_.push_back('C');
    }
    // Slot 0 is a filler, so one string and two integers make four entries and a count of 3.
    ctx_.argCount = static_cast<int16_t>(values_.size() - 1);
    ctx_.argValues = reinterpret_cast<tv_addr_t>(values_.data());
    ctx_.argTypes = reinterpret_cast<tv_addr_t>(types_.data());
    ctx_.argSizes = reinterpret_cast<tv_addr_t>(sizes_.data());
    ctx_.argFlags = reinterpret_cast<tv_addr_t>(flags_.data());
    return routine(&ctx_);
  }

  int16_t Short() const {
    int16_t v;
    std::memcpy(&v, result_.data(), 2);
    return v;
  }
  std::string Text() const { return std::string(result_.data()); }
  TvCallContext& ctx() { return ctx_; }

 private:
  enum Kind { kInt };
  TvCallContext ctx_;
  std::vector<char> result_;
  std::vector<std::string> strings_;
  std::vector<int32_t> ints_;
  std::vector<Kind> kinds_;
  std::vector<tv_addr_t> values_;
  std::vector<uint8_t> types_;
  std::vector<uint16_t> sizes_;
  std::vector<uint8_t> flags_;
};

}  // namespace xlstest
