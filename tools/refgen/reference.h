// The function reference (docs/functions.md) as one Markdown text, made from
// the routine list, the description table, the constant table and the
// English message texts.
#pragma once

#include <string>

namespace tvstd::docs {

std::string RenderFunctionReference();

}  // namespace tvstd::docs
