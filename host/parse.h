// The parser of the shell's statements, apart from their evaluation, so that
// a script (outside input like any file) can be parsed on its own: tokens of
// one line and the statements they make. See script.h for the grammar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "syntax.h"

namespace tvhost {

// The functions a call may name: folded name -> index in the function table.
using FunctionIndex = std::map<std::string, size_t>;

enum class Tok { Int, Real, String, Ident, LParen, RParen, Comma, Plus, Minus, Assign, Semi, End };

struct Token {
  Tok kind;
  std::string text;  // identifier, string contents (UTF-8) or number as written
  int64_t i = 0;
  double r = 0;
};

// One statement: an assignment to target, or an expression to print (target
// empty).
struct Statement {
  std::string target;
  Node expr;
};

// The statements of one line, one at a time, so that a line runs up to its
// first syntax error.
class LineParser {
 public:
  // Reads the line's tokens; false, with the reason in *error, when one is
  // malformed.
  bool Start(std::string_view line, std::string* error);
  // The next statement (";" between statements skipped). False at the end of
  // the line with *error empty, or on a syntax error with the reason in *error.
  bool Next(const FunctionIndex& functions, Statement* statement, std::string* error);

 private:
  std::vector<Token> tokens_;
  size_t pos_ = 0;
};

// True when folded is True/False/Vrai/Faux; *value is then its value.
bool IsKeyword(const std::string& folded, bool* value);

}  // namespace tvhost
