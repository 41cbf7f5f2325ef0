// The shell's language: tokens, the parser that turns one statement into a
// syntax tree, and the session that evaluates statements, keeps variables and
// prints values. Calls of the component's routines are in call.cpp.
#include "script.h"

#include <charconv>

#include "syntax.h"
#include "text.h"

namespace tvhost {

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { Int, Real, String, Ident, LParen, RParen, Comma, Plus, Minus, Assign, Semi, End };

struct Token {
  Tok kind;
  std::string text;  // identifier, string contents (UTF-8) or number as written
  int64_t i = 0;
  double r = 0;
};

namespace {

bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool Lex(std::string_view s, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
    if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '"') {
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
    if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      size_t start = i;
      Token t{Tok::Int, ""};
      if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        size_t digits = i;
        while (i < s.size() && IsHexDigit(s[i])) ++i;
        uint64_t v = 0;
        auto r = std::from_chars(s.data() + digits, s.data() + i, v, 16);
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
          if (r.ec != std::errc() || r.ptr != e) {
            *error = "bad number " + std::string(b, e);
            return false;
          }
        } else {
          auto r = std::from_chars(b, e, t.i);
          if (r.ec != std::errc()) {
            *error = "number too large: " + std::string(b, e);
            return false;
          }
        }
      }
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

const char* TokenName(const Token& t) {
  switch (t.kind) {
    case Tok::End: return "end of statement";
    case Tok::Semi: return "\";\"";
    default: return nullptr;
  }
}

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

class Parser {
 public:
  Parser(const Session& session, const std::vector<Token>& tokens, size_t pos)
      : session_(session), t_(tokens), pos_(pos) {}

  // statement := name "=" expr | expr; ends at ";" or the end of the line.
  bool Statement(std::string* target, Node* expr, std::string* error) {
    target->clear();
    if (Peek().kind == Tok::Ident && Peek(1).kind == Tok::Assign) {
      *target = Peek().text;
      pos_ += 2;
    }
    if (!Expr(expr, error)) return false;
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
    return t_[k < t_.size() ? k : t_.size() - 1];
  }

  static std::string Describe(const Token& t) {
    if (const char* n = TokenName(t)) return n;
    if (t.kind == Tok::String) return "string";
    return "\"" + t.text + "\"";
  }

  bool Expr(Node* out, std::string* error) {
    if (!Unary(out, error)) return false;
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
      inner.value.i = -inner.value.i;
      *out = std::move(inner);
      return true;
    }
    if (inner.kind == Node::Literal && inner.value.kind == Value::Real) {
      inner.value.r = -inner.value.r;
      std::string& lit = inner.value.literal;
      lit = !lit.empty() && lit[0] == '-' ? lit.substr(1) : "-" + lit;
      *out = std::move(inner);
      return true;
    }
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
        if (Peek().kind == Tok::LParen) return CallArgs(name, out, error);
        bool b;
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
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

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

namespace {

std::string WithArticle(Value::Kind k) {
  std::string name = KindName(k);
  if (k == Value::None) return name;
  return (name[0] == 'i' || name[0] == 'u' ? "an " : "a ") + name;
}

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
    if (f.nameFr) functionIndex_.emplace(FoldName(Cp1252ToUtf8(f.nameFr)), k);
    if (f.nameEn) functionIndex_.emplace(FoldName(Cp1252ToUtf8(f.nameEn)), k);
  }
  for (size_t k = 0; k < constantCount_; ++k) {
    const TvConstant& c = constants_[k];
    if (c.nameFr) constantIndex_.emplace(FoldName(Cp1252ToUtf8(c.nameFr)), k);
    if (c.nameEn) constantIndex_.emplace(FoldName(Cp1252ToUtf8(c.nameEn)), k);
  }
}

bool Session::Fail(const std::string& message) {
  std::fprintf(out_, "line %d: %s\n", line_, message.c_str());
  std::fflush(out_);
  return false;
}

void Session::Print(const Value& v) {
  std::string text;
  switch (v.kind) {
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
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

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
    Parser p(*this, tokens, pos);
    std::string target;
    Node expr;
    if (!p.Statement(&target, &expr, &error)) return Fail(error);
    pos = p.pos();
    Value v;
    if (!target.empty()) {
      const std::string key = FoldName(target);
      bool b;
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
      if (k.type == 12) {
        out->kind = Value::String;
        out->s = Cp1252ToUtf8(k.value ? reinterpret_cast<const char*>(k.value) : "");
      } else {
        out->kind = Value::Int;
        out->i = static_cast<int32_t>(static_cast<uint32_t>(k.value));
      }
      return true;
    }
    case Node::Negate: {
      if (!Eval(n.args[0], out)) return false;
      if (out->kind == Value::Int) {
        if (out->i == INT64_MIN) return Fail("integer overflow");
        out->i = -out->i;
      } else if (out->kind == Value::Real) {
        out->r = -out->r;
        out->literal.clear();
      } else {
        return Fail("cannot negate " + WithArticle(out->kind));
      }
      return true;
    }
    case Node::Add: {
      Value a, b;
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
        out->r = (a.kind == Value::Int ? static_cast<double>(a.i) : a.r) +
                 (b.kind == Value::Int ? static_cast<double>(b.i) : b.r);
      } else {
        return Fail("cannot add " + WithArticle(a.kind) + " and " + WithArticle(b.kind));
      }
      return true;
    }
    case Node::Call: return Call(n, out);
  }
  return false;
}

}  // namespace tvhost
