// The session that evaluates the shell's statements, keeps variables and
// prints values. The statements are parsed in parse.cpp; calls of the
// component's routines are in call.cpp, the shell's commands in commands.cpp.
#include "script.h"

#include <charconv>

#include "parse.h"
#include "syntax.h"
#include "text.h"

namespace tvhost {

// ---------------------------------------------------------------------------
// Values

std::string FormatReal(double value) {
  // The shortest text that reads back as the same double needs at most 24 characters, so 64 is
  // enough. 0.1 gives "0.1" and 3.0 gives "3", without a point. to_chars writes no terminator,
  // hence the end pointer.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

namespace {

// Texts are UTF-8 written as byte escapes. A literal is split after an escape when the next letter
// is also a hexadecimal digit: "\xA9" followed directly by "finie" would be read as one longer
// escape.
struct KindNames {
  const char* en;
  const char* enArticle;
  const char* fr;
  const char* frArticle;
};

// Indexed by Value::Kind.
constexpr KindNames kKindNames[] = {
    {"nothing", "nothing", "rien", "rien"},
    {"unset variable", "an unset variable",
     "variable non d\xC3\xA9"
     "finie",
     "une variable non d\xC3\xA9"
     "finie"},
    {"integer", "an integer", "entier", "un entier"},
    {"real", "a real",
     "r\xC3\xA9"
     "el",
     "un r\xC3\xA9"
     "el"},
    {"string", "a string", "cha\xC3\xAEne", "une cha\xC3\xAEne"},
    {"boolean", "a boolean",
     "bool\xC3\xA9"
     "en",
     "un bool\xC3\xA9"
     "en"},
    {"currency", "a currency", "montant", "un montant"},
    {"handle", "a handle", "handle", "un handle"},
};
// Handle must stay the last kind for this check to hold. A new kind needs its row at the same
// position, because KindName and WithArticle index the table without a range check.
static_assert(sizeof kKindNames / sizeof kKindNames[0] == Value::Handle + 1,
              "one row per kind of value");

bool IsNumber(const Value& v) { return v.kind == Value::Int || v.kind == Value::Real; }
// Meant for numbers only: another kind would give its unused r. EvalBinary therefore turns a Bool
// into an Int before calling it.
double AsReal(const Value& v) { return v.kind == Value::Int ? static_cast<double>(v.i) : v.r; }

// -1, 0 or 1.
template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// Currency amounts are 80-bit two's-complement integers: compared from the
// top byte (signed) down.
int OrderMoney(const Currency& a, const Currency& b) {
  // The top byte carries the sign: for -1 it is 0xFF, read as -1, which sorts below the 0x00 of a
  // small positive amount.
  if (a[9] != b[9]) return Order(static_cast<int8_t>(a[9]), static_cast<int8_t>(b[9]));
  // With equal top bytes the first difference from the high end decides. -2 and -1 differ only in
  // byte 0, FE against FF.
  for (int k = 8; k >= 0; --k)
    if (a[static_cast<size_t>(k)] != b[static_cast<size_t>(k)])
      return Order(a[static_cast<size_t>(k)], b[static_cast<size_t>(k)]);
  return 0;
}

}  // namespace

const char* KindName(Value::Kind k, Lang lang) {
  const KindNames& n = kKindNames[k];
  return lang == Lang::Fr ? n.fr : n.en;
}

std::string WithArticle(Value::Kind k, Lang lang) {
  const KindNames& n = kKindNames[k];
  return lang == Lang::Fr ? n.frArticle : n.enArticle;
}

// Only the quote is doubled; a backslash stays single, as the language gives it no meaning.
// Working by bytes cannot split a UTF-8 character, since none of its later bytes equals a quote.
std::string QuoteString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> FormatValue(const Value& v, bool quoted) {
  switch (v.kind) {
    case Value::None:
    case Value::Unbound: return {};
    case Value::Int: return {std::to_string(v.i)};
    // Prints 1 or 0, not a word, so a Bool looks the same as the integer answers of the component.
    case Value::Bool: return {std::to_string(v.i != 0)};
    case Value::Real: return {FormatReal(v.r)};
    case Value::Money: return {CurrencyToDecimal(v.money)};
    case Value::Handle: return {std::to_string(v.h)};
    case Value::String: break;
  }
  // Lists the component returns hold CR LF between (and after) their items.
  std::vector<std::string> lines;
  std::string item;
  bool list = false;
  for (size_t i = 0; i < v.s.size(); ++i) {
    // Only the pair CR LF separates items; a lone CR or LF stays inside its item.
    if (v.s[i] == '\r' && i + 1 < v.s.size() && v.s[i + 1] == '\n') {
      lines.push_back(item);
      item.clear();
      list = true;
      ++i;
      continue;
    }
    item += v.s[i];
  }
  // The text after the last separator counts only if there is some: "a\r\nb\r\n" and "a\r\nb" both
  // give a and b. A string without any separator is always one line, so an empty string prints a
  // blank line.
  if (!list || !item.empty()) lines.push_back(item);
  if (quoted)
    for (std::string& line : lines) line = QuoteString(line);
  return lines;
}

// ---------------------------------------------------------------------------
// Session

Session::Session(TvEntry entry, tv_addr_t instance, tv_addr_t module, const TvHostDescription& desc,
                 FILE* out, FILE* err)
    : entry_(entry),
      instance_(instance),
      module_(module),
      functions_(reinterpret_cast<const TvFunctionEntry*>(desc.functionTable)),
      functionCount_(desc.functionTable ? desc.functionCount : 0),
      constants_(reinterpret_cast<const TvConstant*>(desc.constantTable)),
      constantCount_(desc.constantTable ? desc.constantCount : 0),
      out_(out),
      err_(err),
      result_(kResultCapacity + 1 + 16) {
  // Names in both languages; the first entry wins should two fold alike.
  for (size_t k = 0; k < functionCount_; ++k) {
    // emplace keeps an existing key, which is what makes the first entry win; within one entry the
    // French name goes in before the English one. A missing table has its count set to 0 above, so
    // its pointer is never read.
    const TvFunctionEntry& f = functions_[k];
    if (f.nameFr) functionIndex_.emplace(FoldName(Cp1252ToUtf8(f.nameFr)), k);
    if (f.nameEn) functionIndex_.emplace(FoldName(Cp1252ToUtf8(f.nameEn)), k);
  }
  for (size_t k = 0; k < constantCount_; ++k) {
    const TvConstant& c = constants_[k];
    if (c.nameFr) constantIndex_.emplace(FoldName(Cp1252ToUtf8(c.nameFr)), k);
    if (c.nameEn) constantIndex_.emplace(FoldName(Cp1252ToUtf8(c.nameEn)), k);
  }
}

// Always returns false, so that a caller can report and give up in one return statement. Whoever
// receives false from such a caller must not report again, or the mistake is counted and shown
// twice.
bool Session::Fail(const std::string& message) {
  ++hostErrors_;
  // What was printed before the mistake comes first where both streams meet.
  std::fflush(out_);
  std::string text = source_.empty() ? "" : source_ + ":" + std::to_string(line_) + ": ";
  text += message + "\n";
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fflush(err_);
  return false;
}

// Nothing and an unset variable format to no lines, so a statement without a value prints nothing,
// not even a blank line.
void Session::Print(const Value& v) {
  std::string text;
  for (const std::string& line : FormatValue(v, quote_)) text += line + "\n";
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

void Session::Echo(std::string_view text) {
  std::string line = "> " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), out_);
}

bool Session::RunLine(std::string_view line, int lineNumber) {
  // Set before anything can fail, since Fail puts this number in its message.
  line_ = lineNumber;
  if (echo_) {
    // Blank and comment lines as they stand, so that an echoed script reads
    // like the script.
    const std::string_view t = TrimSpace(line);
    if (t.empty() || t.substr(0, 2) == "//") {
      std::string text = std::string(t) + "\n";
      std::fwrite(text.data(), 1, text.size(), out_);
      return true;
    }
  }
  bool commandOk = true;
  // Commands are tried before the parser, so a line that RunCommand accepts is never read as a
  // statement.
  if (RunCommand(line, &commandOk)) return commandOk;
  LineParser parser;
  std::string error;
  if (!parser.Start(line, lang_, &error)) {
    if (echo_) Echo(TrimSpace(line));
    return Fail(error);
  }
  // Turns false at the first failed statement and is never set back. The statements after it on
  // the line still run.
  bool ok = true;
  bool echoed = false;
  Statement statement;
  // Parsing and running alternate: in "a = 1; b = )" the first statement has taken effect before
  // the second is found to be malformed.
  while (parser.Next(functionIndex_, &statement, &error)) {
    if (echo_) Echo(statement.text);
    echoed = true;
    const std::string& target = statement.target;
    const Node& expr = statement.expr;
    Value v;
    if (!target.empty()) {
      const std::string key = FoldName(target);
      bool b;
      // Refused before the right side is evaluated, so that a call in it is not made for nothing.
      // The folded key is tested, which also catches other letter cases and accents. Function
      // names are not tested here.
      if (IsKeyword(key, &b) || IsOperatorWord(key) || constantIndex_.count(key)) {
        ok = Fail(Say(lang_, Msg::CannotAssignConstant, {target}));
        continue;
      }
      if (!Eval(expr, &v)) {
        ok = false;
        continue;
      }
      // A routine that returns nothing has no value to keep. The variable then holds what it held
      // before, as it does when the evaluation fails.
      if (v.kind == Value::None) {
        ok = Fail(Say(lang_, Msg::NoValueToAssign, {target}));
        continue;
      }
      variables_[key] = v;
    } else {
      if (!Eval(expr, &v)) {
        ok = false;
        continue;
      }
      Print(v);
    }
  }
  // Next also returns false at the normal end of the line; only a filled error tells the two
  // apart.
  if (!error.empty()) {
    // A line that does not parse is still shown, whole when nothing of it ran.
    if (echo_ && !echoed) Echo(TrimSpace(line));
    return Fail(error);
  }
  return ok;
}

// Walks the tree recursively. On false the mistake has been dealt with further down, and *out may
// hold a partial result that must not be used.
bool Session::Eval(const Node& n, Value* out) {
  switch (n.kind) {
    case Node::Literal: *out = n.value; return true;
    case Node::Name: {
      const std::string key = FoldName(n.name);
      // Variables come first, then constants. RunLine refuses to assign to a constant's name, so a
      // variable made there cannot hide one.
      auto var = variables_.find(key);
      if (var != variables_.end()) {
        *out = var->second;
        return true;
      }
      auto c = constantIndex_.find(key);
      if (c == constantIndex_.end()) {
        // A function named without parentheses gets its own message instead of being called
        // unknown.
        if (functionIndex_.count(key)) return Fail(Say(lang_, Msg::IsFunction, {n.name}));
        return Fail(Say(lang_, Msg::UnknownName, {n.name}));
      }
      const TvConstant& k = constants_[c->second];
      *out = Value{};
      // For type 12 the value is the address of a Windows-1252 text, and a null address gives an
      // empty string. For other types it is a number.
      if (k.type == 12) {
        out->kind = Value::String;
        out->s = Cp1252ToUtf8(k.value ? reinterpret_cast<const char*>(k.value) : "");
      } else {
        out->kind = Value::Int;
        // Keeps the low 32 bits and reads them as signed: 0xFFFFFFFF becomes -1.
        out->i = static_cast<int32_t>(static_cast<uint32_t>(k.value));
      }
      return true;
    }
    case Node::Negate: {
      if (!Eval(n.args[0], out)) return false;
      if (out->kind == Value::Int) {
        // The smallest 64-bit integer has no positive counterpart, and negating it would be
        // undefined behaviour.
        if (out->i == INT64_MIN) return Fail(Say(lang_, Msg::IntegerOverflow));
        out->i = -out->i;
      } else if (out->kind == Value::Real) {
        out->r = -out->r;
        // The literal is the source text without the minus sign. Left in place after negating 2.5,
        // it would still say 2.5 while r is -2.5.
        out->literal.clear();
      } else {
        return Fail(Say(lang_, Msg::CannotNegate, {WithArticle(out->kind, lang_)}));
      }
      return true;
    }
    case Node::Not: {
      bool b;
      if (!Truth(n.args[0], &b)) return false;
      *out = Value{};
      out->kind = Value::Bool;
      // The result is a Bool even for an integer operand: NOT 5 gives 0.
      out->i = !b;
      return true;
    }
    case Node::Binary: return EvalBinary(n, out);
    case Node::Call: return Call(n, out);
  }
  return false;
}

// Booleans, and integers as the component's short answers are (0 false).
bool Session::Truth(const Node& n, bool* out) {
  Value v;
  if (!Eval(n, &v)) return false;
  // Reals are refused, as are strings and amounts. Any integer but 0 is true.
  if (v.kind != Value::Bool && v.kind != Value::Int)
    return Fail(Say(lang_, Msg::NotATruthValue, {WithArticle(v.kind, lang_)}));
  *out = v.i != 0;
  return true;
}

bool Session::EvalBinary(const Node& n, Value* out) {
  if (n.op == Node::And || n.op == Node::Or) {
    bool a = false, b = false;
    if (!Truth(n.args[0], &a)) return false;
    // A false left side settles And, a true one settles Or. The right side is then not evaluated
    // at all, so its calls are not made and its mistakes are not reported.
    const bool decided = n.op == Node::And ? !a : a;
    if (!decided && !Truth(n.args[1], &b)) return false;
    *out = Value{};
    out->kind = Value::Bool;
    // When decided, the answer is the left side itself. Otherwise the left side was neutral (true
    // for And, false for Or) and the answer is the right side.
    out->i = decided ? a : b;
    return true;
  }
  Value a, b;
  // The left operand is evaluated first and a failure there skips the right one, which matters
  // when both contain calls.
  if (!Eval(n.args[0], &a) || !Eval(n.args[1], &b)) return false;
  *out = Value{};
  const std::string kinds[] = {WithArticle(a.kind, lang_), WithArticle(b.kind, lang_)};
  switch (n.op) {
    case Node::Add:
    case Node::Sub:
    case Node::Mul: {
      const Msg refusal = n.op == Node::Add   ? Msg::CannotAdd
                          : n.op == Node::Sub ? Msg::CannotSubtract
                                              : Msg::CannotMultiply;
      // Both sides must be strings: "a" + 1 is refused below, as nothing is converted to text.
      if (n.op == Node::Add && a.kind == Value::String && b.kind == Value::String) {
        out->kind = Value::String;
        out->s = a.s + b.s;
        return true;
      }
      if (!IsNumber(a) || !IsNumber(b)) return Fail(Say(lang_, refusal, {kinds[0], kinds[1]}));
      if (a.kind == Value::Int && b.kind == Value::Int) {
        out->kind = Value::Int;
        // The builtins return true when the exact result does not fit in 64 bits, as with
        // 9223372036854775807 + 1, and avoid the undefined behaviour of a plain signed overflow.
        const bool overflow = n.op == Node::Add   ? __builtin_add_overflow(a.i, b.i, &out->i)
                              : n.op == Node::Sub ? __builtin_sub_overflow(a.i, b.i, &out->i)
                                                  : __builtin_mul_overflow(a.i, b.i, &out->i);
        if (overflow) return Fail(Say(lang_, Msg::IntegerOverflow));
        return true;
      }
      // One real operand is enough to make the result real: 2 + 0.5 is computed as 2.0 + 0.5.
      out->kind = Value::Real;
      const double x = AsReal(a), y = AsReal(b);
      out->r = n.op == Node::Add ? x + y : n.op == Node::Sub ? x - y : x * y;
      return true;
    }
    case Node::Div: {
      if (!IsNumber(a) || !IsNumber(b))
        return Fail(Say(lang_, Msg::CannotDivide, {kinds[0], kinds[1]}));
      // Covers the integer 0 as well as 0.0, so no infinity arises from a zero divisor.
      if (AsReal(b) == 0) return Fail(Say(lang_, Msg::DivisionByZero));
      // Real even for two integers: 7 / 2 gives 3.5, and 6 / 2 gives a real that prints as 3.
      out->kind = Value::Real;
      out->r = AsReal(a) / AsReal(b);
      return true;
    }
    default: break;
  }
  // Comparisons. Booleans count as the integers 0 and 1 (the component
  // answers some truths as integers); strings compare byte by byte.
  auto numeric = [](const Value& v) { return IsNumber(v) || v.kind == Value::Bool; };
  // Each pair of kinds below reduces to one sign, which the last switch turns into the answer of
  // the operator.
  int order = 0;
  const bool equality = n.op == Node::Eq || n.op == Node::Ne;
  if (numeric(a) && numeric(b)) {
    // Without a real the 64-bit integers are compared directly. As doubles, 9007199254740992 and
    // 9007199254740993 would come out equal.
    if (a.kind != Value::Real && b.kind != Value::Real)
      order = Order(a.i, b.i);
    else
      order = Order(AsReal(a.kind == Value::Bool ? Value{Value::Int, a.i} : a),
                    AsReal(b.kind == Value::Bool ? Value{Value::Int, b.i} : b));
  } else if (a.kind == Value::String && b.kind == Value::String) {
    // char_traits compares bytes as unsigned, so accented letters in UTF-8 sort after all ASCII
    // ones.
    order = a.s.compare(b.s) < 0 ? -1 : a.s == b.s ? 0 : 1;
  } else if (a.kind == Value::Money && b.kind == Value::Money) {
    order = OrderMoney(a.money, b.money);
  } else if (equality && a.kind == Value::Handle &&
             (b.kind == Value::Handle || b.kind == Value::Int)) {
    // Handles can only be tested for equality, with another handle or with an integer such as 0,
    // on either side. The sign of order has no meaning here, only whether it is 0.
    order =
        Order(static_cast<int64_t>(a.h), b.kind == Value::Handle ? static_cast<int64_t>(b.h) : b.i);
  } else if (equality && b.kind == Value::Handle && a.kind == Value::Int) {
    order = Order(a.i, static_cast<int64_t>(b.h));
  } else {
    // Reached by mixed kinds such as a string and an integer, by handles under < or >, and by
    // operands without a value.
    return Fail(Say(lang_, Msg::CannotCompare, {kinds[0], kinds[1]}));
  }
  bool r = false;
  switch (n.op) {
    case Node::Eq: r = order == 0; break;
    case Node::Ne: r = order != 0; break;
    case Node::Lt: r = order < 0; break;
    case Node::Le: r = order <= 0; break;
    case Node::Gt: r = order > 0; break;
    case Node::Ge: r = order >= 0; break;
    default: break;
  }
  out->kind = Value::Bool;
  out->i = r;
  return true;
}

}  // namespace tvhost
