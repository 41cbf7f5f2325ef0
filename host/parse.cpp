// The shell's language: the tokens of a line and the parser that turns each
// statement into a syntax tree. Nothing here evaluates: see script.cpp.
#include "parse.h"

#include <charconv>

#include "text.h"

namespace tvhost {

// ---------------------------------------------------------------------------
// Tokens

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

}  // namespace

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

namespace {

class Parser {
 public:
  Parser(const FunctionIndex& functions, const std::vector<Token>& tokens, size_t pos)
      : functions_(functions), t_(tokens), pos_(pos) {}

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
    auto it = functions_.find(FoldName(name));
    if (it == functions_.end()) {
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

  const FunctionIndex& functions_;
  const std::vector<Token>& t_;
  size_t pos_;
  int depth_ = 0;
};

}  // namespace

bool LineParser::Start(std::string_view line, std::string* error) {
  tokens_.clear();
  pos_ = 0;
  return Lex(line, &tokens_, error);
}

bool LineParser::Next(const FunctionIndex& functions, Statement* statement, std::string* error) {
  error->clear();
  if (tokens_.empty()) return false;
  while (tokens_[pos_].kind == Tok::Semi) ++pos_;
  if (tokens_[pos_].kind == Tok::End) return false;
  Parser p(functions, tokens_, pos_);
  statement->expr = Node{};
  if (!p.Statement(&statement->target, &statement->expr, error)) return false;
  pos_ = p.pos();
  return true;
}

}  // namespace tvhost
