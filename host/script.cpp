/*
 * Runs typed statements against a component's functions. RunLine splits the whole line into
 * tokens, then parses and evaluates one statement at a time: a Parser builds a Node tree, Eval
 * reduces it to a Value, and Call handles function nodes by choosing an overload, laying the
 * arguments out in memory and invoking the routine. Names are folded before each lookup, so
 * variables, constants and functions follow one spelling rule. Variables stay in the Session from
 * line to line, while the function and constant tables are only pointed to and must outlive it.
 */
#include "script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text.h"

namespace tvhost {

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { Int, Real, String, Ident, LParen, RParen, Comma, Plus, Minus, Assign, Semi, End };

// The kind decides which field counts: i for Int, r for Real, text for strings and identifiers.
// Numbers keep their text too, because a real may later be converted from its written digits.
struct Token {
  Tok kind;
  std::string text;  // identifier, string contents (UTF-8) or number as written
  int64_t i = 0;
  double r = 0;
};

namespace {

bool IsIdentStart(unsigned char c) {
  // Bytes from 0x80 up are accepted without decoding, so an accented UTF-8 letter stays whole
  // inside a name.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// On success the list always ends with an End token. RunLine and Parser::Peek rely on that to stop
// without testing for an empty list.
bool Lex(std::string_view s, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    // A "//" inside a string is not seen here, since the string branch below consumes its contents
    // in one go.
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
    if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '"') {
          // A doubled quote stands for one quote: "a""b" in the source gives a"b.
          if (i + 1 < s.size() && s[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        text += s[i++];
      }
      if (!closed) {
        *error = "unterminated string";
        return false;
      }
      out->push_back({Tok::String, text});
      continue;
    }
    // A point starts a number only when a digit follows, so ".5" is a real and a lone "." is an
    // unexpected character.
    if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      size_t start = i;
      Token t{Tok::Int, ""};
      if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        size_t digits = i;
        while (i < s.size() && IsHexDigit(s[i])) ++i;
        uint64_t v = 0;
        auto r = std::from_chars(s.data() + digits, s.data() + i, v, 16);
        // The digits are read unsigned and must fit a non-negative int64_t. "0x" with nothing
        // after it fails as well, because i has not moved past digits.
        if (i == digits || r.ec != std::errc() || v > static_cast<uint64_t>(INT64_MAX)) {
          *error = "bad number " + std::string(s.substr(start, i - start));
          return false;
        }
        t.i = static_cast<int64_t>(v);
      } else {
        while (i < s.size() && IsDigit(s[i])) ++i;
        bool real = false;
        if (i < s.size() && s[i] == '.') {
          real = true;
          ++i;
          while (i < s.size() && IsDigit(s[i])) ++i;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
          size_t k = i + 1;
          if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
          // The exponent is taken only when it has a digit. In "1e+" the scan stops before the
          // "e", and the check after the number then rejects it.
          if (k < s.size() && IsDigit(s[k])) {
            real = true;
            i = k;
            while (i < s.size() && IsDigit(s[i])) ++i;
          }
        }
        const char* b = s.data() + start;
        const char* e = s.data() + i;
        if (real) {
          t.kind = Tok::Real;
          auto r = std::from_chars(b, e, t.r);
          // Also catches values beyond the range of a double, such as 1e999.
          if (r.ec != std::errc() || r.ptr != e) {
            *error = "bad number " + std::string(b, e);
            return false;
          }
        } else {
          // The sign is never part of the token, so integers here run from 0 to INT64_MAX.
          auto r = std::from_chars(b, e, t.i);
          if (r.ec != std::errc()) {
            *error = "number too large: " + std::string(b, e);
            return false;
          }
        }
      }
      // A number must not run into a name: "12abc" is one error rather than 12 followed by abc.
      if (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
        *error = "bad number " + std::string(s.substr(start, i - start));
        return false;
      }
      t.text = std::string(s.substr(start, i - start));
      out->push_back(t);
      continue;
    }
    if (IsIdentStart(static_cast<unsigned char>(c))) {
      size_t start = i;
      while (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
      out->push_back({Tok::Ident, std::string(s.substr(start, i - start))});
      continue;
    }
    Tok k;
    switch (c) {
      case '(': k = Tok::LParen; break;
      case ')': k = Tok::RParen; break;
      case ',': k = Tok::Comma; break;
      case '+': k = Tok::Plus; break;
      case '-': k = Tok::Minus; break;
      case '=': k = Tok::Assign; break;
      case ';': k = Tok::Semi; break;
      default: {
        // Show the whole character, not one byte of it.
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        *error = "unexpected character " + std::string(s.substr(i, n));
        return false;
      }
    }
    out->push_back({k, std::string(1, c)});
    ++i;
  }
  out->push_back({Tok::End, ""});
  return true;
}

// Returns null for tokens that are best shown by their own text; Describe then quotes that.
const char* TokenName(const Token& t) {
  switch (t.kind) {
    case Tok::End: return "end of statement";
    case Tok::Semi: return "\";\"";
    default: return nullptr;
  }
}

// Expects a name already folded. *value is written only when the name is one of the four words.
bool IsKeyword(const std::string& folded, bool* value) {
  if (folded == "true" || folded == "vrai") {
    *value = true;
    return true;
  }
  if (folded == "false" || folded == "faux") {
    *value = false;
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Syntax tree

struct Node {
  // Add holds two children in args and Negate one; a Call holds its arguments in written order.
  enum Kind { Literal, Name, Call, Add, Negate } kind = Literal;
  Value value;          // Literal
  std::string name;     // Name, Call: as written
  size_t function = 0;  // Call: index in the function table
  std::vector<Node> args;
};

// Recursive descent over one statement: Expr handles "+", Unary handles signs, Primary handles
// values and parentheses, and CallArgs handles argument lists. The session and tokens are held by
// reference and must outlive the parser. After a successful Statement, pos() tells the caller
// where to go on.
class Parser {
 public:
  Parser(const Session& session, const std::vector<Token>& tokens, size_t pos)
      : session_(session), t_(tokens), pos_(pos) {}

  // statement := name "=" expr | expr; ends at ";" or the end of the line.
  bool Statement(std::string* target, Node* expr, std::string* error) {
    target->clear();
    // Two tokens are needed to tell "x = 1" from the plain expression "x".
    if (Peek().kind == Tok::Ident && Peek(1).kind == Tok::Assign) {
      *target = Peek().text;
      pos_ += 2;
    }
    if (!Expr(expr, error)) return false;
    // The ending token is left in place; RunLine skips the ";" or stops at End.
    if (Peek().kind != Tok::Semi && Peek().kind != Tok::End) {
      *error = "unexpected " + Describe(Peek());
      return false;
    }
    return true;
  }

  size_t pos() const { return pos_; }

 private:
  const Token& Peek(size_t ahead = 0) const {
    size_t k = pos_ + ahead;
    // Looking past the end yields the final End token, so Peek(1) is valid on the last token.
    return t_[k < t_.size() ? k : t_.size() - 1];
  }

  static std::string Describe(const Token& t) {
    if (const char* n = TokenName(t)) return n;
    if (t.kind == Tok::String) return "string";
    return "\"" + t.text + "\"";
  }

  bool Expr(Node* out, std::string* error) {
    if (!Unary(out, error)) return false;
    // Each round wraps what has been read so far, so a + b + c becomes (a + b) + c. There is no
    // subtraction: "5 - 3" is an error and is written 5 + -3.
    while (Peek().kind == Tok::Plus) {
      ++pos_;
      Node rhs;
      if (!Unary(&rhs, error)) return false;
      Node sum;
      sum.kind = Node::Add;
      sum.args.push_back(std::move(*out));
      sum.args.push_back(std::move(rhs));
      *out = std::move(sum);
    }
    return true;
  }

  bool Unary(Node* out, std::string* error) {
    // Nesting is bounded so that no input can exhaust the stack.
    if (++depth_ > kMaxDepth) {
      *error = "expression nested too deeply";
      return false;
    }
    // Lowers the depth on every way out below, including errors. Signs, parentheses and call
    // arguments each pass through Unary and so add a level while open.
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth_};
    if (Peek().kind != Tok::Minus) return Primary(out, error);
    ++pos_;
    Node inner;
    if (!Unary(&inner, error)) return false;
    // A negative literal stays a literal (a constant argument).
    if (inner.kind == Node::Literal && inner.value.kind == Value::Int) {
      // Cannot overflow: the lexer yields nothing above INT64_MAX, and nested signs only flip
      // between a value and its opposite.
      inner.value.i = -inner.value.i;
      *out = std::move(inner);
      return true;
    }
    if (inner.kind == Node::Literal && inner.value.kind == Value::Real) {
      inner.value.r = -inner.value.r;
      std::string& lit = inner.value.literal;
      // The written digits must follow the sign of r, since a currency conversion reads them
      // instead of r. For -(-1.50) the text goes from "1.50" to "-1.50" and back.
      lit = !lit.empty() && lit[0] == '-' ? lit.substr(1) : "-" + lit;
      *out = std::move(inner);
      return true;
    }
    // Whatever is not a numeric literal is negated in Eval, once its value is known; a string or
    // boolean gets its error there.
    out->kind = Node::Negate;
    out->args.push_back(std::move(inner));
    return true;
  }

  bool Primary(Node* out, std::string* error) {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::Int:
        out->kind = Node::Literal;
        out->value.kind = Value::Int;
        out->value.i = t.i;
        ++pos_;
        return true;
      case Tok::Real:
        out->kind = Node::Literal;
        out->value.kind = Value::Real;
        out->value.r = t.r;
        // Keeps the digits as typed, so 0.1 can become a currency amount without passing through
        // its binary approximation.
        out->value.literal = t.text;
        ++pos_;
        return true;
      case Tok::String:
        out->kind = Node::Literal;
        out->value.kind = Value::String;
        out->value.s = t.text;
        ++pos_;
        return true;
      case Tok::LParen: {
        ++pos_;
        if (!Expr(out, error)) return false;
        if (Peek().kind != Tok::RParen) {
          *error = "expected \")\" instead of " + Describe(Peek());
          return false;
        }
        ++pos_;
        return true;
      }
      case Tok::Ident: {
        std::string name = t.text;
        ++pos_;
        // The parenthesis is tested before the keywords, so a word followed by "(" is always
        // looked up as a function.
        if (Peek().kind == Tok::LParen) return CallArgs(name, out, error);
        bool b;
        // Keywords become literals here, which is why a Name node never stands for true or false.
        if (IsKeyword(FoldName(name), &b)) {
          out->kind = Node::Literal;
          out->value.kind = Value::Bool;
          out->value.i = b;
          return true;
        }
        out->kind = Node::Name;
        out->name = name;
        return true;
      }
      default: *error = "expected a value instead of " + Describe(t); return false;
    }
  }

  bool CallArgs(const std::string& name, Node* out, std::string* error) {
    // Functions are resolved while parsing, so an unknown one stops the statement before any of
    // its arguments is evaluated.
    auto it = session_.functionIndex_.find(FoldName(name));
    if (it == session_.functionIndex_.end()) {
      *error = "unknown function " + name;
      return false;
    }
    out->kind = Node::Call;
    out->name = name;
    out->function = it->second;
    ++pos_;  // "("
    if (Peek().kind == Tok::RParen) {
      ++pos_;
      return true;
    }
    for (;;) {
      Node arg;
      // An argument is required after each comma, so "f(1,)" fails on the ")".
      if (!Expr(&arg, error)) return false;
      out->args.push_back(std::move(arg));
      if (Peek().kind == Tok::Comma) {
        ++pos_;
        continue;
      }
      if (Peek().kind == Tok::RParen) {
        ++pos_;
        return true;
      }
      *error = "expected \",\" or \")\" instead of " + Describe(Peek());
      return false;
    }
  }

  static constexpr int kMaxDepth = 200;

  const Session& session_;
  const std::vector<Token>& t_;
  size_t pos_;
  int depth_ = 0;
};

// ---------------------------------------------------------------------------
// Values

std::string FormatReal(double value) {
  // The shortest text that reads back as the same double, so 1.0 gives "1". It never needs all 64
  // characters.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

namespace {

const char* KindName(Value::Kind k) {
  switch (k) {
    case Value::None: return "nothing";
    case Value::Unbound: return "unset variable";
    case Value::Int: return "integer";
    case Value::Real: return "real";
    case Value::String: return "string";
    case Value::Bool: return "boolean";
    case Value::Money: return "currency";
    case Value::Handle: return "handle";
  }
  return "?";
}

std::string WithArticle(Value::Kind k) {
  std::string name = KindName(k);
  if (k == Value::None) return name;
  // Among the kind names only "integer" and "unset variable" need "an".
  return (name[0] == 'i' || name[0] == 'u' ? "an " : "a ") + name;
}

// Conversions a value needs to reach a declared parameter code; -1 when it
// cannot reach it.
int Cost(Value::Kind k, uint8_t code) {
  // Tested before TV_P_ANY, so a variable without a value can only fill a currency passed by
  // reference, never an untyped parameter.
  if (k == Value::Unbound) return code == TV_P_CURRENCY_REF ? 0 : -1;
  if (k == Value::None) return -1;
  if (code == TV_P_ANY) return 0;
  switch (k) {
    case Value::Int:
      switch (code) {
        case TV_P_INT:
        case TV_P_LONG: return 0;
        case TV_P_REAL:
        case TV_P_CURRENCY:
        case TV_P_CURRENCY_REF:
        case TV_P_BOOL:
        case TV_P_ADDRESS:
        case TV_P_DC:
        case TV_P_WINDOW: return 1;
        default: return -1;
      }
    case Value::Bool:
      return code == TV_P_BOOL ? 0 : (code == TV_P_INT || code == TV_P_LONG) ? 1 : -1;
    case Value::Real:
      switch (code) {
        case TV_P_REAL: return 0;
        // These targets cost the same for a real, so between such overloads the order in the table
        // decides.
        case TV_P_CURRENCY:
        case TV_P_CURRENCY_REF:
        case TV_P_INT:
        case TV_P_LONG: return 1;
        default: return -1;
      }
    case Value::String:
      // Passing the string by its address counts as a conversion, so an overload that takes a
      // string proper is preferred.
      return (code == TV_P_STRING || code == TV_P_BYTES) ? 0 : code == TV_P_ADDRESS ? 1 : -1;
    case Value::Money:
      return (code == TV_P_CURRENCY || code == TV_P_CURRENCY_REF) ? 0 : code == TV_P_REAL ? 1 : -1;
    case Value::Handle:
      switch (code) {
        case TV_P_ADDRESS:
        case TV_P_DC:
        case TV_P_WINDOW: return 0;
        case TV_P_INT:
        case TV_P_LONG: return 1;
        default: return -1;
      }
    default: return -1;
  }
}

template <typename T>
void Put(std::vector<uint8_t>& buf, T v) {
  // The buffer must hold at least sizeof v bytes; it is not grown. memcpy writes the value
  // whatever the alignment of the buffer.
  std::memcpy(buf.data(), &v, sizeof v);
}
template <typename T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string RealToDecimal(const Value& v) {
  // A literal is passed on exactly as typed, exponent included. A computed real is written in
  // fixed notation, so 1e-7 becomes "0.0000001".
  if (!v.literal.empty()) return v.literal;
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v.r, std::chars_format::fixed);
  if (r.ec != std::errc()) return "x";
  return std::string(buf, r.ptr);
}

double MoneyToReal(const Currency& c) {
  // Going through the decimal text gives the double nearest to the amount as written.
  std::string text = CurrencyToDecimal(c);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

// One argument as the routine receives it.
struct Arg {
  std::vector<uint8_t> value;  // at least 16 bytes: in-place conversions write 8
  std::vector<uint8_t> bytes;  // a string passed by address (code 0x09)
  uint8_t type = 0;
  uint16_t size = 0;
};

// Every argument gets at least this much zeroed space, even one of 4 bytes, because a routine may
// overwrite it with a wider value.
constexpr size_t kMinArgBuffer = 16;
constexpr uint32_t kResultCapacity = 65535;

}  // namespace

// ---------------------------------------------------------------------------
// Session

Session::Session(TvEntry entry, tv_addr_t instance, tv_addr_t module, const TvHostDescription& desc,
                 FILE* out)
    : entry_(entry),
      instance_(instance),
      module_(module),
      functions_(reinterpret_cast<const TvFunctionEntry*>(desc.functionTable)),
      functionCount_(desc.functionTable ? desc.functionCount : 0),
      constants_(reinterpret_cast<const TvConstant*>(desc.constantTable)),
      constantCount_(desc.constantTable ? desc.constantCount : 0),
      out_(out),
      result_(kResultCapacity + 1 + 16) {
  // Names in both languages; the first entry wins should two fold alike.
  for (size_t k = 0; k < functionCount_; ++k) {
    const TvFunctionEntry& f = functions_[k];
    // Table names are in code page 1252, while typed names are UTF-8. Both go through FoldName on
    // UTF-8 text, or accented names would not match. The index k is stored, so the tables must not
    // be reordered or released while the session lives.
    if (f.nameFr) functionIndex_.emplace(FoldName(Cp1252ToUtf8(f.nameFr)), k);
    if (f.nameEn) functionIndex_.emplace(FoldName(Cp1252ToUtf8(f.nameEn)), k);
  }
  for (size_t k = 0; k < constantCount_; ++k) {
    const TvConstant& c = constants_[k];
    if (c.nameFr) constantIndex_.emplace(FoldName(Cp1252ToUtf8(c.nameFr)), k);
    if (c.nameEn) constantIndex_.emplace(FoldName(Cp1252ToUtf8(c.nameEn)), k);
  }
}

// Always returns false, so a caller can report and leave in one statement.
bool Session::Fail(const std::string& message) {
  std::fprintf(out_, "line %d: %s\n", line_, message.c_str());
  std::fflush(out_);
  return false;
}

void Session::Print(const Value& v) {
  std::string text;
  switch (v.kind) {
    // A procedure called as a statement yields None and so prints nothing.
    case Value::None:
    case Value::Unbound: return;
    case Value::Int:
    case Value::Bool: text = std::to_string(v.kind == Value::Bool ? (v.i != 0) : v.i); break;
    case Value::Real: text = FormatReal(v.r); break;
    case Value::String: text = v.s; break;
    case Value::Money: text = CurrencyToDecimal(v.money); break;
    case Value::Handle: text = std::to_string(v.h); break;
  }
  text += '\n';
  // Written by length, so a string holding a NUL byte is printed in full.
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

// A lexical error prevents the whole line from running, and a syntax error ends it after the
// statements before it have run. A failed evaluation only marks the line as failed, and the next
// statement still runs: in "a = f(); b = 2", b is set even when f fails.
bool Session::RunLine(std::string_view line, int lineNumber) {
  line_ = lineNumber;
  std::vector<Token> tokens;
  std::string error;
  if (!Lex(line, &tokens, &error)) return Fail(error);
  bool ok = true;
  size_t pos = 0;
  while (tokens[pos].kind != Tok::End) {
    if (tokens[pos].kind == Tok::Semi) {
      ++pos;
      continue;
    }
    // A fresh parser for each statement also starts the nesting depth from zero. A successful
    // statement consumes at least one token, so the loop always advances.
    Parser p(*this, tokens, pos);
    std::string target;
    Node expr;
    if (!p.Statement(&target, &expr, &error)) return Fail(error);
    pos = p.pos();
    Value v;
    if (!target.empty()) {
      const std::string key = FoldName(target);
      bool b;
      // Keywords and constants cannot be hidden by a variable. Function names are not refused,
      // since a call is recognized by its parenthesis.
      if (IsKeyword(key, &b) || constantIndex_.count(key)) {
        ok = Fail("cannot assign to the constant " + target);
        continue;
      }
      if (!Eval(expr, &v)) {
        ok = false;
        continue;
      }
      if (v.kind == Value::None) {
        ok = Fail("no value to assign to " + target);
        continue;
      }
      // Stored only after the evaluation, so "x = x + 1" reads the old value.
      variables_[key] = v;
    } else {
      if (!Eval(expr, &v)) {
        ok = false;
        continue;
      }
      Print(v);
    }
  }
  return ok;
}

// False means a message has already been written, so callers only pass the failure on.
bool Session::Eval(const Node& n, Value* out) {
  switch (n.kind) {
    case Node::Literal: *out = n.value; return true;
    case Node::Name: {
      const std::string key = FoldName(n.name);
      auto var = variables_.find(key);
      if (var != variables_.end()) {
        *out = var->second;
        return true;
      }
      auto c = constantIndex_.find(key);
      if (c == constantIndex_.end()) {
        if (functionIndex_.count(key)) return Fail(n.name + " is a function: call it with ( )");
        return Fail("unknown name " + n.name);
      }
      const TvConstant& k = constants_[c->second];
      *out = Value{};
      // For this type the value is the address of a code page 1252 string, and a null address
      // gives an empty string.
      if (k.type == 12) {
        out->kind = Value::String;
        out->s = Cp1252ToUtf8(k.value ? reinterpret_cast<const char*>(k.value) : "");
      } else {
        out->kind = Value::Int;
        // The low 32 bits are read as signed: 0xFFFFFFFF becomes -1.
        out->i = static_cast<int32_t>(static_cast<uint32_t>(k.value));
      }
      return true;
    }
    case Node::Negate: {
      if (!Eval(n.args[0], out)) return false;
      if (out->kind == Value::Int) {
        // INT64_MIN has no positive counterpart. It cannot be typed as one number, but
        // -9223372036854775807 + -1 reaches it.
        if (out->i == INT64_MIN) return Fail("integer overflow");
        out->i = -out->i;
      } else if (out->kind == Value::Real) {
        out->r = -out->r;
        // The written digits no longer match r. Left in place, they would give a later currency
        // conversion the old sign.
        out->literal.clear();
      } else {
        return Fail("cannot negate " + WithArticle(out->kind));
      }
      return true;
    }
    case Node::Add: {
      Value a, b;
      // The right side is not evaluated when the left one fails, so its calls do not run.
      if (!Eval(n.args[0], &a) || !Eval(n.args[1], &b)) return false;
      *out = Value{};
      if (a.kind == Value::String && b.kind == Value::String) {
        out->kind = Value::String;
        out->s = a.s + b.s;
      } else if (a.kind == Value::Int && b.kind == Value::Int) {
        out->kind = Value::Int;
        if (__builtin_add_overflow(a.i, b.i, &out->i)) return Fail("integer overflow");
      } else if ((a.kind == Value::Int || a.kind == Value::Real) &&
                 (b.kind == Value::Int || b.kind == Value::Real)) {
        out->kind = Value::Real;
        // A mixed sum is real: 1 + 0.5 gives 1.5. The result has no literal text, so a later
        // currency conversion spells out r.
        out->r = (a.kind == Value::Int ? static_cast<double>(a.i) : a.r) +
                 (b.kind == Value::Int ? static_cast<double>(b.i) : b.r);
      } else {
        // Currency amounts, booleans and handles cannot be added, nor can a string and a number.
        return Fail("cannot add " + WithArticle(a.kind) + " and " + WithArticle(b.kind));
      }
      return true;
    }
    case Node::Call: return Call(n, out);
  }
  return false;
}

// Works in stages: evaluate the arguments, choose an overload, lay each argument out in the form
// its parameter code asks for, fill the context, invoke the routine, then read back changed
// variables and the result. The argument buffers are passed by address, so they must stay alive
// and in place until the read-back is finished.
bool Session::Call(const Node& n, Value* out) {
  const TvFunctionEntry& f = functions_[n.function];
  const size_t count = n.args.size();

  // Arguments first, left to right; a variable not set yet can only receive a
  // result.
  std::vector<Value> values(count);
  for (size_t k = 0; k < count; ++k) {
    const Node& a = n.args[k];
    // Eval would reject such a name, so it is kept aside as unbound; whether it is acceptable
    // depends on the overload chosen below.
    if (a.kind == Node::Name && !variables_.count(FoldName(a.name)) &&
        !constantIndex_.count(FoldName(a.name))) {
      values[k].kind = Value::Unbound;
      continue;
    }
    if (!Eval(a, &values[k])) return false;
  }

  // The overload needing the fewest conversions; the first of equals.
  int best = -1, bestCost = 0;
  for (int o = 0; o < f.overloadCount; ++o) {
    const TvSignature& sig = f.signatures[o];
    // Only the low seven bits are the number of parameters; the top bit must be masked off before
    // comparing.
    if (static_cast<size_t>(sig.count & 0x7F) != count) continue;
    int cost = 0;
    for (size_t k = 0; k < count && cost >= 0; ++k) {
      // For a single integer, an overload taking TV_P_REAL costs 1 and one taking TV_P_LONG costs
      // 0, so the second wins even when it is listed later. A single impossible argument rules the
      // overload out.
      int c = Cost(values[k].kind, sig.params[k].code);
      cost = c < 0 ? -1 : cost + c;
    }
    if (cost >= 0 && (best < 0 || cost < bestCost)) {
      best = o;
      bestCost = cost;
    }
  }
  if (best < 0) {
    // An unset name is reported by itself first, since a list of argument kinds would not show
    // which name is missing.
    for (size_t k = 0; k < count; ++k)
      if (values[k].kind == Value::Unbound) return Fail("unknown name " + n.args[k].name);
    std::string kinds;
    for (size_t k = 0; k < count; ++k) {
      if (k) kinds += ", ";
      kinds += KindName(values[k].kind);
    }
    return Fail(n.name + ": no overload takes " + (count ? "(" + kinds + ")" : "no arguments"));
  }
  const TvSignature& sig = f.signatures[best];

  // Each argument in its declared form.
  std::vector<Arg> args(count + 1);
  for (size_t k = 0; k < count; ++k) {
    // Slot 0 stays empty: the arrays given to the routine are indexed from 1, while values and
    // sig.params start at 0.
    Arg& a = args[k + 1];
    Value& v = values[k];
    const uint8_t code = sig.params[k].code;
    a.value.assign(kMinArgBuffer, 0);
    if (v.kind == Value::Unbound) {  // a Currency variable receiving a result
      // From here on the argument is an ordinary amount of zero, so the currency branch below
      // needs no special case.
      v.kind = Value::Money;
      v.money = Currency{};
    }
    auto int32 = [&](int64_t x, int32_t* r) {
      // Accepts both signed and unsigned 32-bit values: -1 and 4294967295 give the same bits.
      if (x < INT32_MIN || x > static_cast<int64_t>(UINT32_MAX))
        return Fail("argument " + std::to_string(k + 1) + " of " + n.name + ": " +
                    std::to_string(x) + " does not fit in 32 bits");
      *r = static_cast<int32_t>(static_cast<uint32_t>(x));
      return true;
    };
    auto money = [&](Currency* c) {
      // Integers and reals reach a currency through decimal text, so a literal 0.1 is converted
      // from its digits and not from the double.
      std::string text = v.kind == Value::Int ? std::to_string(v.i) : RealToDecimal(v);
      if (v.kind == Value::Money) {
        *c = v.money;
        return true;
      }
      if (!CurrencyFromDecimal(text, c))
        return Fail("argument " + std::to_string(k + 1) + " of " + n.name + ": " + text +
                    " is out of the Currency range");
      return true;
    };
    switch (code) {
      case TV_P_ANY:
        switch (v.kind) {
          case Value::Int:
            // An untyped parameter takes the narrowest form that holds the value: 5 goes as a
            // long, 3000000000 as an unsigned long and 5000000000 as a real.
            if (v.i >= INT32_MIN && v.i <= INT32_MAX) {
              Put(a.value, static_cast<int32_t>(v.i));
              a.type = TV_T_LONG;
              a.size = 4;
            } else if (v.i >= 0 && v.i <= static_cast<int64_t>(UINT32_MAX)) {
              Put(a.value, static_cast<uint32_t>(v.i));
              a.type = TV_T_ULONG;
              a.size = 4;
            } else {
              Put(a.value, static_cast<double>(v.i));
              a.type = TV_T_REAL;
              a.size = 8;
            }
            break;
          case Value::Bool:
            Put(a.value, static_cast<int32_t>(v.i != 0));
            a.type = TV_T_LONG;
            a.size = 4;
            break;
          case Value::Real:
            Put(a.value, v.r);
            a.type = TV_T_REAL;
            a.size = 8;
            break;
          case Value::Money:
            std::memcpy(a.value.data(), v.money.data(), 10);
            a.type = TV_T_CURRENCY;
            a.size = 10;
            break;
          case Value::Handle:
            Put(a.value, static_cast<uint32_t>(v.h));
            a.type = TV_T_ULONG;
            a.size = 4;
            break;
          case Value::String: {
            std::string bytes = Utf8ToCp1252(v.s);
            // The size field has 16 bits and counts the terminator, so 65534 bytes is the longest
            // string accepted.
            if (bytes.size() >= 0xFFFF) return Fail("string argument too long");
            a.value.assign(std::max(kMinArgBuffer, bytes.size() + 1), 0);
            std::memcpy(a.value.data(), bytes.data(), bytes.size());
            a.type = TV_T_STRING;
            a.size = static_cast<uint16_t>(bytes.size() + 1);
            break;
          }
          default: break;
        }
        break;
      case TV_P_INT:
      case TV_P_LONG:
      case TV_P_BOOL: {
        int32_t x = 0;
        if (v.kind == Value::Real) {
          // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
          double t = std::trunc(v.r);
          // Written as a negation so that NaN, which fails every comparison, is refused too. The
          // check must come before the cast, which is undefined for a value out of range.
          if (!(t >= INT32_MIN && t <= INT32_MAX))
            return Fail("argument " + std::to_string(k + 1) + " of " + n.name + ": " +
                        FormatReal(v.r) + " does not fit in 32 bits");
          x = static_cast<int32_t>(t);
        } else if (v.kind == Value::Handle) {
          x = static_cast<int32_t>(static_cast<uint32_t>(v.h));
        } else if (!int32(v.i, &x)) {
          return false;
        }
        Put(a.value, x);
        a.type = TV_T_LONG;
        a.size = 4;
        break;
      }
      case TV_P_REAL:
        Put(a.value, v.kind == Value::Int     ? static_cast<double>(v.i)
                     : v.kind == Value::Money ? MoneyToReal(v.money)
                                              : v.r);
        a.type = TV_T_REAL;
        a.size = 8;
        break;
      case TV_P_CURRENCY:
      case TV_P_CURRENCY_REF: {
        Currency c{};
        if (!money(&c)) return false;
        std::memcpy(a.value.data(), c.data(), 10);
        a.type = TV_T_CURRENCY;
        a.size = 10;
        break;
      }
      case TV_P_STRING:
      case TV_P_BYTES: {
        std::string bytes = Utf8ToCp1252(v.s);
        if (bytes.size() >= 0xFFFF) return Fail("string argument too long");
        // The zero fill supplies the terminator, and the minimum size still applies to short
        // strings.
        a.value.assign(std::max(kMinArgBuffer, bytes.size() + 1), 0);
        std::memcpy(a.value.data(), bytes.data(), bytes.size());
        a.type = TV_T_STRING;
        // Strings count their terminator; byte strings do not (the NUL still
        // follows them in memory).
        a.size = static_cast<uint16_t>(bytes.size() + (code == TV_P_STRING ? 1 : 0));
        break;
      }
      case TV_P_ADDRESS:
      case TV_P_DC:
      case TV_P_WINDOW: {
        tv_addr_t h = 0;
        if (v.kind == Value::String) {
          std::string bytes = Utf8ToCp1252(v.s);
          // The value slot will hold the address of these bytes, so they live in the Arg itself
          // and must not be resized once the address has been taken.
          a.bytes.assign(bytes.begin(), bytes.end());
          a.bytes.resize(std::max(kMinArgBuffer, bytes.size() + 1), 0);
          h = reinterpret_cast<tv_addr_t>(a.bytes.data());
          // Here the size describes the string, without its terminator, and not the address stored
          // in the slot.
          a.size = static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFFF));
        } else {
          h = v.kind == Value::Handle ? v.h : static_cast<tv_addr_t>(v.i);
          a.size = sizeof(tv_addr_t);
        }
        Put(a.value, h);
        a.type = TV_T_ULONG;
        break;
      }
      default:
        return Fail(n.name + ": parameter code " + std::to_string(code) + " is not supported");
    }
  }

  // The context of the call.
  std::vector<tv_addr_t> addrs(count + 1, 0);
  std::vector<uint8_t> types(count + 1, 0), flags(count + 1, 0);
  std::vector<uint16_t> sizes(count + 1, 0);
  // The context uses parallel arrays, so entry k of each describes the same argument. The
  // addresses point into args, which must not grow from here on.
  for (size_t k = 1; k <= count; ++k) {
    addrs[k] = reinterpret_cast<tv_addr_t>(args[k].value.data());
    types[k] = args[k].type;
    sizes[k] = args[k].size;
    const Node& a = n.args[k - 1];
    // Marks literals and named constants as constant. A variable or a computed value gets 0. The
    // test follows the lookup order of Eval, where a variable comes before a constant.
    flags[k] =
        a.kind == Node::Literal || (a.kind == Node::Name && !variables_.count(FoldName(a.name)) &&
                                    constantIndex_.count(FoldName(a.name)))
            ? TV_FLAG_CONSTANT
            : 0;
  }
  int16_t errorSlot = 0;
  // Clears what the previous call left, so a routine that stores nothing does not show an old
  // result.
  std::memset(result_.data(), 0, result_.size());
  TvCallContext ctx{};
  ctx.overload = static_cast<int16_t>(best);
  ctx.argCount = static_cast<int16_t>(count);
  ctx.argValues = reinterpret_cast<tv_addr_t>(addrs.data());
  ctx.argTypes = reinterpret_cast<tv_addr_t>(types.data());
  ctx.argSizes = reinterpret_cast<tv_addr_t>(sizes.data());
  ctx.errorSlot = reinterpret_cast<tv_addr_t>(&errorSlot);
  // Starts as the declared type, but the routine can change it; the result is read by whatever is
  // here after the call.
  ctx.resultType = sig.result;
  ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result_.data());
  // result_ is allocated 17 bytes larger than the capacity announced here.
  ctx.resultCapacity = kResultCapacity;
  ctx.argFlags = reinterpret_cast<tv_addr_t>(flags.data());
  ctx.instance = instance_;
  ctx.stringModule = module_;
  ctx.progressWindow = progressWindow_;

  // A table entry without a routine takes the same path as a call that failed without a message.
  const int answer = f.routine ? f.routine(&ctx) : 0;

  if (!answer) {
    std::string text;
    const bool hasMessage = ctx.error.items != 0 || ctx.error.messageId != 0;
    if (ctx.error.items && ctx.error.itemCount) {
      // Only the first item is shown. Its text is copied into a string of the host before the
      // record is released below.
      TvErrorItem item;
      std::memcpy(&item, reinterpret_cast<const void*>(ctx.error.items), sizeof item);
      if (item.text) text = Cp1252ToUtf8(reinterpret_cast<const char*>(item.text));
    }
    if (hasMessage) {
      std::fprintf(out_, "error %u: %s\n", static_cast<unsigned>(ctx.error.messageId),
                   text.c_str());
      // The record is handed back through the component's own entry point, and nothing in it may
      // be read afterwards.
      entry_(TV_CMD_RELEASE_RECORD, 0, reinterpret_cast<tv_addr_t>(&ctx.error));
    } else {
      std::fputs("error\n", out_);
    }
    std::fflush(out_);
    // Leaving here means that a failed call changes no variable, even if the routine has written
    // to its arguments.
    return false;
  }
  // Items can be present after a success as well; they are released without being shown.
  if (ctx.error.items) entry_(TV_CMD_RELEASE_RECORD, 0, reinterpret_cast<tv_addr_t>(&ctx.error));

  // Values the routine wrote back into variables.
  for (size_t k = 1; k <= count; ++k) {
    const Node& a = n.args[k - 1];
    // The routine marks an argument as written by changing its flag. A computed argument has no
    // name to store the value under, so it is passed over.
    if (flags[k] != TV_FLAG_OUTPUT || a.kind != Node::Name) continue;
    const uint8_t* p = args[k].value.data();
    const size_t cap = args[k].value.size();
    Value v;
    uint8_t code = sig.params[k - 1].code;
    // Starts from the type the routine may have updated, which matters for an untyped parameter. A
    // declared parameter code takes precedence in the lines below.
    uint8_t type = types[k];
    if (code == TV_P_INT || code == TV_P_LONG || code == TV_P_BOOL) type = TV_T_LONG;
    if (code == TV_P_REAL) type = TV_T_REAL;
    if (code == TV_P_CURRENCY || code == TV_P_CURRENCY_REF) type = TV_T_CURRENCY;
    if (code == TV_P_STRING || code == TV_P_BYTES) type = TV_T_STRING;
    if (code == TV_P_ADDRESS || code == TV_P_DC || code == TV_P_WINDOW) {
      v.kind = Value::Handle;
      v.h = Get<tv_addr_t>(p);
    } else {
      switch (type) {
        case TV_T_CHAR:
          v.kind = Value::Int;
          v.i = Get<int8_t>(p);
          break;
        case TV_T_BYTE:
          v.kind = Value::Int;
          v.i = Get<uint8_t>(p);
          break;
        case TV_T_SHORT:
          v.kind = Value::Int;
          v.i = Get<int16_t>(p);
          break;
        case TV_T_USHORT:
          v.kind = Value::Int;
          v.i = Get<uint16_t>(p);
          break;
        case TV_T_LONG:
          v.kind = Value::Int;
          v.i = Get<int32_t>(p);
          break;
        case TV_T_ULONG:
          v.kind = Value::Int;
          v.i = Get<uint32_t>(p);
          break;
        case TV_T_FLOAT:
          v.kind = Value::Real;
          v.r = Get<float>(p);
          break;
        case TV_T_REAL:
          v.kind = Value::Real;
          v.r = Get<double>(p);
          break;
        case TV_T_CURRENCY:
          v.kind = Value::Money;
          std::memcpy(v.money.data(), p, 10);
          break;
        case TV_T_STRING:
          v.kind = Value::String;
          // The search for the terminator stops at the end of the buffer, so an unterminated
          // string is cut there.
          v.s = Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(p),
                                         strnlen(reinterpret_cast<const char*>(p), cap)));
          break;
        case TV_T_BYTES12:
        case TV_T_BYTES13:
        case TV_T_BYTES14:
          v.kind = Value::String;
          // These types may contain NUL bytes, so the length comes from the size entry, limited to
          // what the buffer holds.
          v.s = Cp1252ToUtf8(
              std::string(reinterpret_cast<const char*>(p), std::min<size_t>(sizes[k], cap)));
          break;
        // An unknown type leaves the variable as it was.
        default: continue;
      }
    }
    // Creates the variable if needed; this is how an unset name passed for a currency result gets
    // its first value.
    variables_[FoldName(a.name)] = v;
  }

  // The result, by the type the routine stored.
  const uint8_t* r = reinterpret_cast<const uint8_t*>(result_.data());
  *out = Value{};
  switch (ctx.resultType) {
    case TV_R_SHORT:
      out->kind = Value::Int;
      out->i = Get<int16_t>(r);
      break;
    case TV_R_LONG:
      out->kind = Value::Int;
      out->i = Get<int32_t>(r);
      break;
    case TV_R_BOOL:
      out->kind = Value::Bool;
      // Only 16 bits are read for a boolean, and any nonzero value counts as true.
      out->i = Get<int16_t>(r) != 0;
      break;
    case TV_R_REAL:
      out->kind = Value::Real;
      out->r = Get<double>(r);
      break;
    case TV_R_HANDLE:
      out->kind = Value::Handle;
      out->h = Get<tv_addr_t>(r);
      break;
    case TV_R_STRING: {
      // The reported length is limited to the capacity, so a larger one cannot lead the read past
      // the buffer. No terminator is looked for, so the text may contain NUL bytes.
      size_t len = std::min<size_t>(ctx.resultLength, kResultCapacity);
      out->kind = Value::String;
      out->s = Cp1252ToUtf8(std::string_view(result_.data(), len));
      break;
    }
    case TV_R_CURRENCY:
      out->kind = Value::Money;
      std::memcpy(out->money.data(), r, 10);
      break;
    default: break;  // a procedure, or nothing stored
  }
  return true;
}

}  // namespace tvhost
