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
#include "wording.h"

namespace tvhost {

// The functions a call may name: folded name -> index in the function table.
using FunctionIndex = std::map<std::string, size_t>;

// "=" is an assignment at the start of a statement and a comparison elsewhere.
enum class Tok {
  Int,
  Real,
  String,
  Ident,
  LParen,
  RParen,
  Comma,
  Plus,
  Minus,
  Star,
  Slash,
  Assign,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Semi,
  End
};

struct Token {
  Tok kind;
  std::string text;  // identifier, string contents (UTF-8) or number as written
  int64_t i = 0;
  double r = 0;
  size_t begin = 0;  // byte offsets in the line
  size_t end = 0;
};

// One statement: an assignment to target, or an expression to print (target
// empty); text is the statement as written.
struct Statement {
  std::string target;
  Node expr;
  std::string text;
};

// The statements of one line, one at a time, so that a line runs up to its
// first syntax error.
class LineParser {
 public:
  // Reads the line's tokens; false, with the reason in *error, when one is
  // malformed.
  bool Start(std::string_view line, Lang lang, std::string* error);
  // The next statement (";" between statements skipped). False at the end of
  // the line with *error empty, or on a syntax error with the reason in *error.
  bool Next(const FunctionIndex& functions, Statement* statement, std::string* error);

 private:
  std::string line_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  Lang lang_ = Lang::En;
};

// True when folded is True/False/Vrai/Faux; *value is then its value.
bool IsKeyword(const std::string& folded, bool* value);
// True for the words of the logical operators (ET, OU, PAS, AND, OR, NOT),
// which no variable may take either.
bool IsOperatorWord(const std::string& folded);

}  // namespace tvhost
