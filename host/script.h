// The call shell: statements of the small script language, turned into calls of
// the component's routines through its function table.
//
//   statement  := name "=" expr | expr          (one per line, or separated by ";")
//   expr       := and { (OU | OR) and }
//   and        := not { (ET | AND) not }
//   not        := (PAS | NOT) not | comparison
//   comparison := sum [ ("=" | "<>" | "<" | "<=" | ">" | ">=") sum ]
//   sum        := term { ("+" | "-") term }     ("+" also joins two strings)
//   term       := unary { ("*" | "/") unary }
//   unary      := "-" unary | primary
//   primary    := integer | real | string | True | False | Vrai | Faux
//               | name | name "(" [expr {"," expr}] ")" | "(" expr ")"
//
// Integers are decimal or 0x hexadecimal; reals carry a "."; strings are "..."
// where "" stands for one quote and a backslash is an ordinary character. "//"
// starts a comment. Names are functions, constants (French or English, any
// letter case, accents optional) or host variables. Integer arithmetic stays
// in integers (an overflow is an error) except "/", which gives a real;
// ET and OU look at their right side only when the left one does not decide.
//
// A line may instead be one of the shell's commands (help, functions,
// constants, screenshot, quit, exit: commands.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "currency_text.h"
#include "tvstd/abi.h"
#include "wording.h"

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
  // by command 3. Values go to out, the host's own diagnostics to err.
  Session(TvEntry entry, tv_addr_t instance, tv_addr_t module, const TvHostDescription& desc,
          FILE* out, FILE* err = stderr);

  void SetLanguage(Lang lang) { lang_ = lang; }
  Lang Language() const { return lang_; }
  // Strings printed in their quoted form, so that "1" and 1 differ (the
  // prompt and --echo); scripts print the plain text.
  void SetQuoteStrings(bool quote) { quote_ = quote; }
  // Each statement printed ("> text") before its value, comment lines as
  // they stand.
  void SetEcho(bool echo) { echo_ = echo; }
  // The name diagnostics start with ("demo.tl:3: ..."); none at the prompt.
  void SetSourceName(std::string name) { source_ = std::move(name); }
  // What the screenshot command calls: saves the screen to path; false with
  // the reason in *message, else a line to show there.
  using Screenshot = std::function<bool(const std::string& path, std::string* message)>;
  void SetScreenshot(Screenshot screenshot) { screenshot_ = std::move(screenshot); }

  // Runs the statements of one source line (or one command) and prints their
  // values. False when one of them failed.
  bool RunLine(std::string_view line, int lineNumber);

  // Window that receives progress messages of long operations (0 = none).
  void SetProgressWindow(tv_addr_t window) { progressWindow_ = window; }

  size_t FunctionCount() const { return functionCount_; }
  // Set by quit and exit.
  bool QuitRequested() const { return quit_; }
  // Diagnostics of the host and errors reported by routines, so far.
  int HostErrors() const { return hostErrors_; }
  int RoutineErrors() const { return routineErrors_; }
  // What Tab completes: the commands, then every function's and constant's
  // names in both languages (UTF-8).
  std::vector<std::string> CompletionWords() const;

 private:
  // The language (script.cpp).
  bool Eval(const Node& n, Value* out);
  bool EvalBinary(const Node& n, Value* out);
  bool Truth(const Node& n, bool* out);
  bool Fail(const std::string& message);
  void Print(const Value& v);
  void Echo(std::string_view text);

  // The shell's commands (commands.cpp). False when the line is no command.
  bool RunCommand(std::string_view line, bool* ok);
  bool Help(const std::string& name);
  bool List(bool functions, const std::string& pattern);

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
  FILE* err_;
  tv_addr_t progressWindow_ = 0;
  int line_ = 0;
  Lang lang_ = Lang::Fr;
  bool quote_ = false;
  bool echo_ = false;
  bool quit_ = false;
  int hostErrors_ = 0;
  int routineErrors_ = 0;
  std::string source_;
  Screenshot screenshot_;

  std::map<std::string, size_t> functionIndex_;  // folded name -> entry
  std::map<std::string, size_t> constantIndex_;  // folded name -> record
  std::map<std::string, Value> variables_;       // folded name -> value
  std::vector<char> result_;
};

// Printed forms shared with the tests of the shell.
std::string FormatReal(double value);
// A string in the language's own syntax: "say ""hi""".
std::string QuoteString(std::string_view s);
// The lines a value prints as (none for nothing): a string holding a CR LF
// list gives one line per item; quoted, each item is quoted.
std::vector<std::string> FormatValue(const Value& v, bool quoted);
// The name of a kind of value in messages ("integer", "unset variable"), and
// with its article ("an integer").
const char* KindName(Value::Kind kind, Lang lang = Lang::En);
std::string WithArticle(Value::Kind kind, Lang lang);

}  // namespace tvhost
