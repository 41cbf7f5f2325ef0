// The shell's lexer and parser on arbitrary scripts, parse only (nothing is
// evaluated, no routine is called): each line, split as the shell splits a
// script, either fails with a reason or gives statements that, written back
// as source, parse to the same trees. Calls name the component's real
// functions, so that their arguments are parsed too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/tables.h"
#include "parse.h"
#include "text.h"

namespace {

using tvhost::Node;
using tvhost::Statement;
using tvhost::Value;

const tvhost::FunctionIndex& Functions() {
  static const tvhost::FunctionIndex index = [] {
    tvhost::FunctionIndex built;
    for (size_t k = 0; k < tvstd::kFunctionCount; ++k) {
      const TvFunctionEntry& f = tvstd::kFunctionTable[k];
      if (f.nameFr) built.emplace(tvhost::FoldName(tvhost::Cp1252ToUtf8(f.nameFr)), k);
      if (f.nameEn) built.emplace(tvhost::FoldName(tvhost::Cp1252ToUtf8(f.nameEn)), k);
    }
    return built;
  }();
  return index;
}

// Source text that parses back to n, with brackets only where the tree needs
// them (so that it nests no deeper than the text it came from).
std::string Source(const Node& n);

// Binding strength: OU, ET, PAS, comparisons, + -, * /, unary -, operands.
int Strength(const Node& n) {
  switch (n.kind) {
    case Node::Binary:
      switch (n.op) {
        case Node::Or: return 1;
        case Node::And: return 2;
        case Node::Add:
        case Node::Sub: return 5;
        case Node::Mul:
        case Node::Div: return 6;
        default: return 4;
      }
    case Node::Not: return 3;
    case Node::Negate: return 7;
    default: return 8;
  }
}

std::string Operand(const Node& n, int needed) {
  return Strength(n) < needed ? "(" + Source(n) + ")" : Source(n);
}

const char* OperatorText(Node::Op op) {
  switch (op) {
    case Node::Add: return " + ";
    case Node::Sub: return " - ";
    case Node::Mul: return " * ";
    case Node::Div: return " / ";
    case Node::Eq: return " = ";
    case Node::Ne: return " <> ";
    case Node::Lt: return " < ";
    case Node::Le: return " <= ";
    case Node::Gt: return " > ";
    case Node::Ge: return " >= ";
    case Node::And: return " AND ";
    case Node::Or: return " OR ";
  }
  __builtin_trap();
}

std::string Source(const Node& n) {
  switch (n.kind) {
    case Node::Literal:
      switch (n.value.kind) {
        case Value::Int: return std::to_string(n.value.i);
        case Value::Real: return n.value.literal;
        case Value::Bool: return n.value.i ? "True" : "False";
        case Value::String: {
          std::string s = "\"";
          for (char c : n.value.s) s += c == '"' ? std::string("\"\"") : std::string(1, c);
          return s + "\"";
        }
        default: __builtin_trap();  // the parser makes no other literal
      }
    case Node::Name: return n.name;
    case Node::Call: {
      std::string s = n.name + "(";
      for (size_t k = 0; k < n.args.size(); ++k) s += (k ? ", " : "") + Source(n.args[k]);
      return s + ")";
    }
    case Node::Binary: {
      // Left-associative; comparisons do not chain, so both sides bind tighter.
      const int s = Strength(n);
      return Operand(n.args[0], s == 4 ? 5 : s) + OperatorText(n.op) + Operand(n.args[1], s + 1);
    }
    case Node::Not: return "NOT " + Operand(n.args[0], 3);
    case Node::Negate: return "-" + Operand(n.args[0], 7);
  }
  __builtin_trap();
}

bool Same(const Node& a, const Node& b) {
  if (a.kind != b.kind || a.op != b.op || a.name != b.name || a.function != b.function ||
      a.args.size() != b.args.size() || a.value.kind != b.value.kind || a.value.i != b.value.i ||
      std::memcmp(&a.value.r, &b.value.r, sizeof a.value.r) != 0 || a.value.s != b.value.s ||
      a.value.literal != b.value.literal)
    return false;
  for (size_t k = 0; k < a.args.size(); ++k)
    if (!Same(a.args[k], b.args[k])) return false;
  return true;
}

// The statements of line; false on a lexical or syntax error, which must come
// with a reason.
bool Parse(std::string_view line, std::vector<Statement>* out) {
  out->clear();
  tvhost::LineParser parser;
  std::string error;
  if (!parser.Start(line, tvhost::Lang::En, &error)) {
    if (error.empty()) __builtin_trap();
    return false;
  }
  Statement statement;
  while (parser.Next(Functions(), &statement, &error)) out->push_back(std::move(statement));
  return error.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(start, end - start);
    start = end + 1;
    std::vector<Statement> statements;
    if (!Parse(line, &statements)) continue;
    std::string source;
    for (const Statement& s : statements)
      source += (s.target.empty() ? "" : s.target + " = ") + Source(s.expr) + " ; ";
    std::vector<Statement> again;
    if (!Parse(source, &again) || again.size() != statements.size()) __builtin_trap();
    for (size_t k = 0; k < statements.size(); ++k)
      if (again[k].target != statements[k].target || !Same(again[k].expr, statements[k].expr))
        __builtin_trap();
  }
  return 0;
}
