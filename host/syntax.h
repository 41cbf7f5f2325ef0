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
  enum Kind { Literal, Name, Call, Add, Negate } kind = Literal;
  Value value;          // Literal
  std::string name;     // Name, Call: as written
  size_t function = 0;  // Call: index in the function table
  std::vector<Node> args;
};

}  // namespace tvhost
