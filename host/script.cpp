// The session that evaluates the shell's statements, keeps variables and
// prints values. The statements are parsed in parse.cpp; calls of the
// component's routines are in call.cpp.
#include "script.h"

#include <charconv>

#include "parse.h"
#include "syntax.h"
#include "text.h"

namespace tvhost {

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
  LineParser parser;
  std::string error;
  if (!parser.Start(line, &error)) return Fail(error);
  bool ok = true;
  Statement statement;
  while (parser.Next(functionIndex_, &statement, &error)) {
    const std::string& target = statement.target;
    const Node& expr = statement.expr;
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
  if (!error.empty()) return Fail(error);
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
