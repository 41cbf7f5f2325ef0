// Moving values between the shell's Value and the forms a routine reads and
// writes: one row per parameter code says which values reach that code and at
// what cost, how an argument of that code is converted and placed, with which
// runtime type and size, and how a value the routine wrote back into it is
// read. Results are read by the type the routine stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script.h"
#include "wording.h"

namespace tvhost {

// One argument as the routine receives it.
struct Arg {
  std::vector<uint8_t> value;  // at least 16 bytes: in-place conversions write 8
  std::vector<uint8_t> bytes;  // a string passed by address (code 0x09)
  uint8_t type = 0;
  uint16_t size = 0;
};

constexpr size_t kValueKinds = Value::Handle + 1;

// How a value written back into an argument is read.
enum class Back : uint8_t {
  kByType,  // by the runtime type the routine left in the type array
  kLong,
  kReal,
  kCurrency,
  kString,
  kHandle,  // the address slot itself
};

struct ParamForm {
  uint8_t code;
  // Conversions a value of each kind (indexed by Value::Kind) needs to reach
  // this code; -1 where it cannot.
  std::array<int8_t, kValueKinds> cost;
  // The runtime type and size the argument is passed with; 0 where the value
  // decides (the placing function sets them).
  uint8_t type;
  uint16_t size;
  // Converts v into arg (its value buffer already zeroed); false with *error
  // set. label names the argument in messages ("argument 2 of zipOpen").
  bool (*place)(const Value& v, const std::string& label, Lang lang, Arg* arg, std::string* error);
  Back back;
};

// The row of a parameter code; nullptr for a code the shell cannot pass.
const ParamForm* FindParamForm(uint8_t code);

// Conversions a value of kind needs to reach code; -1 when it cannot.
int ConversionCost(Value::Kind kind, uint8_t code);

// Converts v to the form of code into *arg; false with *error set (in lang).
bool PlaceArgument(const ParamForm& form, const Value& v, const std::string& label, Lang lang,
                   Arg* arg, std::string* error);

// The value a routine wrote back into an argument of this form, given the
// runtime type and size it left; false when that form carries no value.
bool ReadBack(const ParamForm& form, const Arg& arg, uint8_t type, uint16_t size, Value* out);

// The result a routine stored with type resultType (a result type code) in
// buffer; stringLength bytes of it for a string. Nothing for a procedure.
Value DecodeResult(uint8_t resultType, const char* buffer, size_t stringLength);

}  // namespace tvhost
