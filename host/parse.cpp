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

bool Lex(std::string_view s, Lang lang, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
    const size_t start = i;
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
        *error = Say(lang, Msg::UnterminatedString);
        return false;
      }
      out->push_back({Tok::String, text, 0, 0, start, i});
      continue;
    }
    if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      Token t{Tok::Int, ""};
      if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        size_t digits = i;
        while (i < s.size() && IsHexDigit(s[i])) ++i;
        uint64_t v = 0;
        auto r = std::from_chars(s.data() + digits, s.data() + i, v, 16);
        if (i == digits || r.ec != std::errc() || v > static_cast<uint64_t>(INT64_MAX)) {
          *error = Say(lang, Msg::BadNumber, {s.substr(start, i - start)});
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
            *error = Say(lang, Msg::BadNumber, {std::string_view(b, static_cast<size_t>(e - b))});
            return false;
          }
        } else {
          auto r = std::from_chars(b, e, t.i);
          if (r.ec != std::errc()) {
            *error =
                Say(lang, Msg::NumberTooLarge, {std::string_view(b, static_cast<size_t>(e - b))});
            return false;
          }
        }
      }
      if (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
        *error = Say(lang, Msg::BadNumber, {s.substr(start, i - start)});
        return false;
      }
      t.text = std::string(s.substr(start, i - start));
      t.begin = start;
      t.end = i;
      out->push_back(t);
      continue;
    }
    if (IsIdentStart(static_cast<unsigned char>(c))) {
      while (i < s.size() && IsIdentChar(static_cast<unsigned char>(s[i]))) ++i;
      out->push_back({Tok::Ident, std::string(s.substr(start, i - start)), 0, 0, start, i});
      continue;
    }
    // Two-character operators first.
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=')) {
      const Tok k = c == '>' ? Tok::GreaterEqual : next == '>' ? Tok::NotEqual : Tok::LessEqual;
      out->push_back({k, std::string(s.substr(i, 2)), 0, 0, i, i + 2});
      i += 2;
      continue;
    }
    Tok k;
    switch (c) {
      case '(': k = Tok::LParen; break;
      case ')': k = Tok::RParen; break;
      case ',': k = Tok::Comma; break;
      case '+': k = Tok::Plus; break;
      case '-': k = Tok::Minus; break;
      case '*': k = Tok::Star; break;
      case '/': k = Tok::Slash; break;
      case '<': k = Tok::Less; break;
      case '>': k = Tok::Greater; break;
      case '=': k = Tok::Assign; break;
      case ';': k = Tok::Semi; break;
      default: {
        // Show the whole character, not one byte of it.
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        *error = Say(lang, Msg::UnexpectedCharacter, {s.substr(i, n)});
        return false;
      }
    }
    out->push_back({k, std::string(1, c), 0, 0, i, i + 1});
    ++i;
  }
  out->push_back({Tok::End, "", 0, 0, s.size(), s.size()});
  return true;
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

bool IsOperatorWord(const std::string& f) {
  return f == "et" || f == "ou" || f == "pas" || f == "and" || f == "or" || f == "not";
}

namespace {

bool IsWord(const Token& t, const char* french, const char* english) {
  if (t.kind != Tok::Ident) return false;
  const std::string f = FoldName(t.text);
  return f == french || f == english;
}

class Parser {
 public:
  Parser(const FunctionIndex& functions, const std::vector<Token>& tokens, size_t pos, Lang lang)
      : functions_(functions), t_(tokens), pos_(pos), lang_(lang) {}

  // statement := name "=" expr | expr; ends at ";" or the end of the line.
  bool Statement(std::string* target, Node* expr, std::string* error) {
    target->clear();
    if (Peek().kind == Tok::Ident && Peek(1).kind == Tok::Assign) {
      *target = Peek().text;
      pos_ += 2;
    }
    if (!Expr(expr, error)) return false;
    if (Peek().kind != Tok::Semi && Peek().kind != Tok::End) {
      *error = Say(lang_, Msg::Unexpected, {Describe(Peek())});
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

  std::string Describe(const Token& t) const {
    if (t.kind == Tok::End) return Say(lang_, Msg::EndOfStatement);
    if (t.kind == Tok::String) return Say(lang_, Msg::AString);
    return "\"" + t.text + "\"";
  }

  // Nesting is bounded so that no input can exhaust the stack.
  bool Enter(std::string* error) {
    if (++depth_ <= kMaxDepth) return true;
    *error = Say(lang_, Msg::NestedTooDeeply);
    return false;
  }
  struct Leave {
    int& d;
    ~Leave() { --d; }
  };

  static Node Join(Node::Op op, Node lhs, Node rhs) {
    Node n;
    n.kind = Node::Binary;
    n.op = op;
    n.args.push_back(std::move(lhs));
    n.args.push_back(std::move(rhs));
    return n;
  }

  // expr := and { (OU | OR) and }
  bool Expr(Node* out, std::string* error) {
    if (!Enter(error)) return false;
    Leave leave{depth_};
    if (!AndExpr(out, error)) return false;
    while (IsWord(Peek(), "ou", "or")) {
      ++pos_;
      Node rhs;
      if (!AndExpr(&rhs, error)) return false;
      *out = Join(Node::Or, std::move(*out), std::move(rhs));
    }
    return true;
  }

  // and := not { (ET | AND) not }
  bool AndExpr(Node* out, std::string* error) {
    if (!NotExpr(out, error)) return false;
    while (IsWord(Peek(), "et", "and")) {
      ++pos_;
      Node rhs;
      if (!NotExpr(&rhs, error)) return false;
      *out = Join(Node::And, std::move(*out), std::move(rhs));
    }
    return true;
  }

  // not := (PAS | NOT) not | comparison
  bool NotExpr(Node* out, std::string* error) {
    if (!IsWord(Peek(), "pas", "not")) return Comparison(out, error);
    if (!Enter(error)) return false;
    Leave leave{depth_};
    ++pos_;
    Node inner;
    if (!NotExpr(&inner, error)) return false;
    out->kind = Node::Not;
    out->args.push_back(std::move(inner));
    return true;
  }

  static bool ComparisonOp(Tok k, Node::Op* op) {
    switch (k) {
      case Tok::Assign: *op = Node::Eq; return true;
      case Tok::NotEqual: *op = Node::Ne; return true;
      case Tok::Less: *op = Node::Lt; return true;
      case Tok::LessEqual: *op = Node::Le; return true;
      case Tok::Greater: *op = Node::Gt; return true;
      case Tok::GreaterEqual: *op = Node::Ge; return true;
      default: return false;
    }
  }

  // comparison := sum [ ("=" | "<>" | "<" | "<=" | ">" | ">=") sum ]; a < b < c
  // is refused rather than read as (a < b) < c.
  bool Comparison(Node* out, std::string* error) {
    if (!Sum(out, error)) return false;
    Node::Op op;
    if (!ComparisonOp(Peek().kind, &op)) return true;
    ++pos_;
    Node rhs;
    if (!Sum(&rhs, error)) return false;
    Node::Op another;
    if (ComparisonOp(Peek().kind, &another)) {
      *error = Say(lang_, Msg::ComparisonsDoNotChain);
      return false;
    }
    *out = Join(op, std::move(*out), std::move(rhs));
    return true;
  }

  // sum := term { ("+" | "-") term }
  bool Sum(Node* out, std::string* error) {
    if (!Term(out, error)) return false;
    while (Peek().kind == Tok::Plus || Peek().kind == Tok::Minus) {
      const Node::Op op = Peek().kind == Tok::Plus ? Node::Add : Node::Sub;
      ++pos_;
      Node rhs;
      if (!Term(&rhs, error)) return false;
      *out = Join(op, std::move(*out), std::move(rhs));
    }
    return true;
  }

  // term := unary { ("*" | "/") unary }
  bool Term(Node* out, std::string* error) {
    if (!Unary(out, error)) return false;
    while (Peek().kind == Tok::Star || Peek().kind == Tok::Slash) {
      const Node::Op op = Peek().kind == Tok::Star ? Node::Mul : Node::Div;
      ++pos_;
      Node rhs;
      if (!Unary(&rhs, error)) return false;
      *out = Join(op, std::move(*out), std::move(rhs));
    }
    return true;
  }

  bool Unary(Node* out, std::string* error) {
    if (!Enter(error)) return false;
    Leave leave{depth_};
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
          *error = Say(lang_, Msg::ExpectedRParen, {Describe(Peek())});
          return false;
        }
        ++pos_;
        return true;
      }
      case Tok::Ident: {
        if (IsOperatorWord(FoldName(t.text))) {
          *error = Say(lang_, Msg::ExpectedValue, {Describe(t)});
          return false;
        }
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
      default: *error = Say(lang_, Msg::ExpectedValue, {Describe(t)}); return false;
    }
  }

  bool CallArgs(const std::string& name, Node* out, std::string* error) {
    auto it = functions_.find(FoldName(name));
    if (it == functions_.end()) {
      *error = Say(lang_, Msg::UnknownFunction, {name});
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
      *error = Say(lang_, Msg::ExpectedCommaOrRParen, {Describe(Peek())});
      return false;
    }
  }

  static constexpr int kMaxDepth = 200;

  const FunctionIndex& functions_;
  const std::vector<Token>& t_;
  size_t pos_;
  Lang lang_;
  int depth_ = 0;
};

}  // namespace

bool LineParser::Start(std::string_view line, Lang lang, std::string* error) {
  line_ = std::string(line);
  tokens_.clear();
  pos_ = 0;
  lang_ = lang;
  return Lex(line, lang, &tokens_, error);
}

bool LineParser::Next(const FunctionIndex& functions, Statement* statement, std::string* error) {
  error->clear();
  if (tokens_.empty()) return false;
  while (tokens_[pos_].kind == Tok::Semi) ++pos_;
  if (tokens_[pos_].kind == Tok::End) return false;
  Parser p(functions, tokens_, pos_, lang_);
  statement->expr = Node{};
  if (!p.Statement(&statement->target, &statement->expr, error)) return false;
  const size_t begin = tokens_[pos_].begin;
  pos_ = p.pos();
  const size_t end = pos_ > 0 ? tokens_[pos_ - 1].end : begin;
  statement->text = line_.substr(begin, end > begin ? end - begin : 0);
  return true;
}

}  // namespace tvhost
