// The syntax tree of one statement: the parser (parse.cpp) builds it, the
// evaluator walks it and the call machinery (call.cpp) reads a call's
// arguments from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script.h"

namespace tvhost {

struct Node {
  enum Kind { Literal, Name, Call, Binary, Negate, Not } kind = Literal;
  // Binary: the operator. And and Or evaluate their right side only when the
  // left one does not decide.
  enum Op { Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, And, Or } op = Add;
  Value value;          // Literal
  std::string name;     // Name, Call: as written
  size_t function = 0;  // Call: index in the function table
  std::vector<Node> args;
};

}  // namespace tvhost
