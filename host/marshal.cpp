// The parameter-code table of the call shell and the conversions behind it:
// script values into the declared forms of a call's arguments, written-back
// arguments and stored results back into script values. See marshal.h.
#include "marshal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text.h"

namespace tvhost {
namespace {

constexpr size_t kMinArgBuffer = 16;

template <typename T>
void Put(std::vector<uint8_t>& buf, T v) {
  std::memcpy(buf.data(), &v, sizeof v);
}
template <typename T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string RealToDecimal(const Value& v) {
  if (!v.literal.empty()) return v.literal;
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v.r, std::chars_format::fixed);
  if (r.ec != std::errc()) return "x";
  return std::string(buf, r.ptr);
}

double MoneyToReal(const Currency& c) {
  std::string text = CurrencyToDecimal(c);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

// The code-page bytes of a string, NUL-terminated in a buffer of their own.
bool PlaceText(const Value& v, Lang lang, std::vector<uint8_t>* buffer, size_t* length,
               std::string* error) {
  std::string bytes = Utf8ToCp1252(v.s);
  if (bytes.size() >= 0xFFFF) {
    *error = Say(lang, Msg::StringArgumentTooLong);
    return false;
  }
  buffer->assign(std::max(kMinArgBuffer, bytes.size() + 1), 0);
  std::memcpy(buffer->data(), bytes.data(), bytes.size());
  *length = bytes.size();
  return true;
}

// "Any": the value goes in its own runtime form.
bool PlaceAny(const Value& v, const std::string&, Lang lang, Arg* a, std::string* error) {
  switch (v.kind) {
    case Value::Int:
      if (v.i >= INT32_MIN && v.i <= INT32_MAX) {
        Put(a->value, static_cast<int32_t>(v.i));
        a->type = TV_T_LONG;
        a->size = 4;
      } else if (v.i >= 0 && v.i <= static_cast<int64_t>(UINT32_MAX)) {
        Put(a->value, static_cast<uint32_t>(v.i));
        a->type = TV_T_ULONG;
        a->size = 4;
      } else {
        Put(a->value, static_cast<double>(v.i));
        a->type = TV_T_REAL;
        a->size = 8;
      }
      return true;
    case Value::Bool:
      Put(a->value, static_cast<int32_t>(v.i != 0));
      a->type = TV_T_LONG;
      a->size = 4;
      return true;
    case Value::Real:
      Put(a->value, v.r);
      a->type = TV_T_REAL;
      a->size = 8;
      return true;
    case Value::Money:
      std::memcpy(a->value.data(), v.money.data(), 10);
      a->type = TV_T_CURRENCY;
      a->size = 10;
      return true;
    case Value::Handle:
      Put(a->value, static_cast<uint32_t>(v.h));
      a->type = TV_T_ULONG;
      a->size = 4;
      return true;
    case Value::String: {
      size_t length = 0;
      if (!PlaceText(v, lang, &a->value, &length, error)) return false;
      a->type = TV_T_STRING;
      a->size = static_cast<uint16_t>(length + 1);
      return true;
    }
    default: return true;
  }
}

bool PlaceInt32(const Value& v, const std::string& label, Lang lang, Arg* a, std::string* error) {
  int32_t x = 0;
  if (v.kind == Value::Real) {
    double t = std::trunc(v.r);
    if (!(t >= INT32_MIN && t <= INT32_MAX)) {
      *error = Say(lang, Msg::DoesNotFit32, {label, FormatReal(v.r)});
      return false;
    }
    x = static_cast<int32_t>(t);
  } else if (v.kind == Value::Handle) {
    x = static_cast<int32_t>(static_cast<uint32_t>(v.h));
  } else if (v.i < INT32_MIN || v.i > static_cast<int64_t>(UINT32_MAX)) {
    *error = Say(lang, Msg::DoesNotFit32, {label, std::to_string(v.i)});
    return false;
  } else {
    x = static_cast<int32_t>(static_cast<uint32_t>(v.i));
  }
  Put(a->value, x);
  return true;
}

bool PlaceReal(const Value& v, const std::string&, Lang, Arg* a, std::string*) {
  Put(a->value, v.kind == Value::Int     ? static_cast<double>(v.i)
                : v.kind == Value::Money ? MoneyToReal(v.money)
                                         : v.r);
  return true;
}

// A number goes by its decimal text, a real by the literal it was written as
// when it has one, so that 15.245 is 15.245 and not the double below it. A
// variable not set yet receives the result in a zero amount.
bool PlaceMoney(const Value& v, const std::string& label, Lang lang, Arg* a, std::string* error) {
  Currency c{};
  if (v.kind == Value::Money) {
    c = v.money;
  } else if (v.kind != Value::Unbound) {
    std::string text = v.kind == Value::Int ? std::to_string(v.i) : RealToDecimal(v);
    if (!CurrencyFromDecimal(text, &c)) {
      *error = Say(lang, Msg::OutOfCurrency, {label, text});
      return false;
    }
  }
  std::memcpy(a->value.data(), c.data(), 10);
  return true;
}

// Strings count their terminator; byte strings do not (the NUL still follows
// them in memory).
bool PlaceString(const Value& v, const std::string&, Lang lang, Arg* a, std::string* error) {
  size_t length = 0;
  if (!PlaceText(v, lang, &a->value, &length, error)) return false;
  a->size = static_cast<uint16_t>(length + 1);
  return true;
}

bool PlaceBytes(const Value& v, const std::string&, Lang lang, Arg* a, std::string* error) {
  size_t length = 0;
  if (!PlaceText(v, lang, &a->value, &length, error)) return false;
  a->size = static_cast<uint16_t>(length);
  return true;
}

// Addresses, device contexts and windows: a slot holding the handle; a string
// given for an address is passed as the address of its bytes.
bool PlaceHandle(const Value& v, const std::string&, Lang, Arg* a, std::string*) {
  tv_addr_t h = 0;
  if (v.kind == Value::String) {
    std::string bytes = Utf8ToCp1252(v.s);
    a->bytes.assign(bytes.begin(), bytes.end());
    a->bytes.resize(std::max(kMinArgBuffer, bytes.size() + 1), 0);
    h = reinterpret_cast<tv_addr_t>(a->bytes.data());
    a->size = static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFFF));
  } else {
    h = v.kind == Value::Handle ? v.h : static_cast<tv_addr_t>(v.i);
    a->size = sizeof(tv_addr_t);
  }
  Put(a->value, h);
  return true;
}

using enum Back;

// clang-format off
constexpr ParamForm kParamForms[] = {
  // Costs by kind: none, unset, integer, real, string, boolean, currency, handle;
  // -1 where that kind cannot reach the code.
  // code             costs                             type           size place       back
  {TV_P_ANY,          {-1, -1,  0,  0,  0,  0,  0,  0}, 0,             0,  PlaceAny,    kByType},
  {TV_P_INT,          {-1, -1,  0,  1, -1,  1, -1,  1}, TV_T_LONG,     4,  PlaceInt32,  kLong},
  {TV_P_LONG,         {-1, -1,  0,  1, -1,  1, -1,  1}, TV_T_LONG,     4,  PlaceInt32,  kLong},
  {TV_P_BOOL,         {-1, -1,  1, -1, -1,  0, -1, -1}, TV_T_LONG,     4,  PlaceInt32,  kLong},
  {TV_P_REAL,         {-1, -1,  1,  0, -1, -1,  1, -1}, TV_T_REAL,     8,  PlaceReal,   kReal},
  {TV_P_CURRENCY,     {-1, -1,  1,  1, -1, -1,  0, -1}, TV_T_CURRENCY, 10, PlaceMoney,  kCurrency},
  {TV_P_CURRENCY_REF, {-1,  0,  1,  1, -1, -1,  0, -1}, TV_T_CURRENCY, 10, PlaceMoney,  kCurrency},
  {TV_P_STRING,       {-1, -1, -1, -1,  0, -1, -1, -1}, TV_T_STRING,   0,  PlaceString, kString},
  {TV_P_BYTES,        {-1, -1, -1, -1,  0, -1, -1, -1}, TV_T_STRING,   0,  PlaceBytes,  kString},
  {TV_P_ADDRESS,      {-1, -1,  1, -1,  1, -1, -1,  0}, TV_T_ULONG,    0,  PlaceHandle, kHandle},
  {TV_P_DC,           {-1, -1,  1, -1, -1, -1, -1,  0}, TV_T_ULONG,    0,  PlaceHandle, kHandle},
  {TV_P_WINDOW,       {-1, -1,  1, -1, -1, -1, -1,  0}, TV_T_ULONG,    0,  PlaceHandle, kHandle},
};
// clang-format on

static_assert(Value::None == 0 && Value::Unbound == 1 && Value::Int == 2 && Value::Real == 3 &&
                  Value::String == 4 && Value::Bool == 5 && Value::Money == 6 && Value::Handle == 7,
              "the cost columns follow Value::Kind");

// A value of one of the runtime forms; false for a form without a value.
bool DecodeStored(uint8_t type, const uint8_t* p, size_t cap, uint16_t size, Value* v) {
  switch (type) {
    case TV_T_CHAR:
      v->kind = Value::Int;
      v->i = Get<int8_t>(p);
      return true;
    case TV_T_BYTE:
      v->kind = Value::Int;
      v->i = Get<uint8_t>(p);
      return true;
    case TV_T_SHORT:
      v->kind = Value::Int;
      v->i = Get<int16_t>(p);
      return true;
    case TV_T_USHORT:
      v->kind = Value::Int;
      v->i = Get<uint16_t>(p);
      return true;
    case TV_T_LONG:
      v->kind = Value::Int;
      v->i = Get<int32_t>(p);
      return true;
    case TV_T_ULONG:
      v->kind = Value::Int;
      v->i = Get<uint32_t>(p);
      return true;
    case TV_T_FLOAT:
      v->kind = Value::Real;
      v->r = Get<float>(p);
      return true;
    case TV_T_REAL:
      v->kind = Value::Real;
      v->r = Get<double>(p);
      return true;
    case TV_T_CURRENCY:
      v->kind = Value::Money;
      std::memcpy(v->money.data(), p, 10);
      return true;
    case TV_T_STRING:
      v->kind = Value::String;
      v->s = Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(p),
                                      strnlen(reinterpret_cast<const char*>(p), cap)));
      return true;
    case TV_T_BYTES12:
    case TV_T_BYTES13:
    case TV_T_BYTES14:
      v->kind = Value::String;
      v->s =
          Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(p), std::min<size_t>(size, cap)));
      return true;
    default: return false;
  }
}

}  // namespace

const ParamForm* FindParamForm(uint8_t code) {
  for (const ParamForm& form : kParamForms)
    if (form.code == code) return &form;
  return nullptr;
}

int ConversionCost(Value::Kind kind, uint8_t code) {
  const ParamForm* form = FindParamForm(code);
  return form ? form->cost[kind] : -1;
}

bool PlaceArgument(const ParamForm& form, const Value& v, const std::string& label, Lang lang,
                   Arg* arg, std::string* error) {
  arg->value.assign(kMinArgBuffer, 0);
  arg->type = form.type;
  arg->size = form.size;
  return form.place(v, label, lang, arg, error);
}

bool ReadBack(const ParamForm& form, const Arg& arg, uint8_t type, uint16_t size, Value* out) {
  const uint8_t* p = arg.value.data();
  const size_t cap = arg.value.size();
  *out = Value{};
  switch (form.back) {
    case Back::kHandle:
      out->kind = Value::Handle;
      out->h = Get<tv_addr_t>(p);
      return true;
    case Back::kLong: type = TV_T_LONG; break;
    case Back::kReal: type = TV_T_REAL; break;
    case Back::kCurrency: type = TV_T_CURRENCY; break;
    case Back::kString: type = TV_T_STRING; break;
    case Back::kByType: break;
  }
  return DecodeStored(type, p, cap, size, out);
}

Value DecodeResult(uint8_t resultType, const char* buffer, size_t stringLength) {
  const auto* r = reinterpret_cast<const uint8_t*>(buffer);
  Value out;
  switch (resultType) {
    case TV_R_SHORT:
      out.kind = Value::Int;
      out.i = Get<int16_t>(r);
      break;
    case TV_R_LONG:
      out.kind = Value::Int;
      out.i = Get<int32_t>(r);
      break;
    case TV_R_BOOL:
      out.kind = Value::Bool;
      out.i = Get<int16_t>(r) != 0;
      break;
    case TV_R_REAL:
      out.kind = Value::Real;
      out.r = Get<double>(r);
      break;
    case TV_R_HANDLE:
      out.kind = Value::Handle;
      out.h = Get<tv_addr_t>(r);
      break;
    case TV_R_STRING:
      out.kind = Value::String;
      out.s = Cp1252ToUtf8(std::string_view(buffer, stringLength));
      break;
    case TV_R_CURRENCY:
      out.kind = Value::Money;
      std::memcpy(out.money.data(), r, 10);
      break;
    default: break;  // a procedure, or nothing stored
  }
  return out;
}

}  // namespace tvhost
