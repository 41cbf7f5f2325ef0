// The call shell: statements of the small script language, turned into calls of
// the component's routines through its function table.
//
//   statement  := name "=" expr | expr          (one per line, or separated by ";")
//   expr       := unary { "+" unary }            (integer addition, string concatenation)
//   unary      := "-" unary | primary
//   primary    := integer | real | string | True | False | Vrai | Faux
//               | name | name "(" [expr {"," expr}] ")" | "(" expr ")"
//
// Integers are decimal or 0x hexadecimal; reals carry a "."; strings are "..."
// where "" stands for one quote and a backslash is an ordinary character. "//"
// starts a comment. Names are functions, constants (French or English, any
// letter case, accents optional) or host variables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "currency_text.h"
#include "tvstd/abi.h"

namespace tvhost {

struct Value {
  enum Kind { None, Unbound, Int, Real, String, Bool, Money, Handle } kind = None;
  int64_t i = 0;        // Int, Bool
  double r = 0;         // Real
  std::string s;        // String (UTF-8)
  Currency money{};     // Money
  tv_addr_t h = 0;      // Handle
  std::string literal;  // the source text of a real literal, kept exact for Currency
};

struct Node;

class Session {
 public:
  // entry: the component's DLL_bCommande; instance: the record of command 1;
  // module: the component's module handle (its string table); desc: as filled
  // by command 3.
  Session(TvEntry entry, tv_addr_t instance, tv_addr_t module, const TvHostDescription& desc,
          FILE* out);

  // Runs the statements of one source line and prints their values. False
  // when one of them failed.
  bool RunLine(std::string_view line, int lineNumber);

  // Window that receives progress messages of long operations (0 = none).
  void SetProgressWindow(tv_addr_t window) { progressWindow_ = window; }

  size_t FunctionCount() const { return functionCount_; }

 private:
  // The language (script.cpp).
  bool Eval(const Node& n, Value* out);
  bool Fail(const std::string& message);
  void Print(const Value& v);

  // The call machinery (call.cpp).
  bool Call(const Node& n, Value* out);
  bool EvalArguments(const Node& n, std::vector<Value>* values);
  bool IsConstantArgument(const Node& arg) const;
  void ReportRoutineError(TvCallContext& ctx);

  // Characters a string result may hold, the terminator not counted.
  static constexpr uint32_t kResultCapacity = 65535;

  TvEntry entry_;
  tv_addr_t instance_;
  tv_addr_t module_;
  const TvFunctionEntry* functions_;
  size_t functionCount_;
  const TvConstant* constants_;
  size_t constantCount_;
  FILE* out_;
  tv_addr_t progressWindow_ = 0;
  int line_ = 0;

  std::map<std::string, size_t> functionIndex_;  // folded name -> entry
  std::map<std::string, size_t> constantIndex_;  // folded name -> record
  std::map<std::string, Value> variables_;       // folded name -> value
  std::vector<char> result_;
};

// Printed forms shared with the tests of the shell.
std::string FormatReal(double value);
// The name of a kind of value in messages ("integer", "unset variable").
const char* KindName(Value::Kind kind);

}  // namespace tvhost
