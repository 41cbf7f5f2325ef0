// refgen: writes the function reference to the file named by its argument, or
// to standard output; with --examples, the examples of the description table
// instead, one a line: the statement, a tab, what tvhost prints for it.
#include <cstdio>
#include <string>
#include <string_view>

#include "frame/routine_docs.h"
#include "reference.h"

namespace {

std::string Examples() {
  constexpr std::string_view kArrow = " => ";
  std::string out;
  for (const tvstd::docs::RoutineDoc& d : tvstd::docs::AllRoutineDocs()) {
    const size_t at = d.example.find(kArrow);
    if (at == std::string_view::npos) continue;
    out += std::string(d.example.substr(0, at)) + "\t" +
           std::string(d.example.substr(at + kArrow.size())) + "\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool examples = argc > 1 && std::string_view(argv[1]) == "--examples";
  if (examples) ++first;
  if (argc - first > 1) {
    std::fprintf(stderr, "usage: refgen [--examples] [OUTPUT]\n");
    return 1;
  }
  const std::string text = examples ? Examples() : tvstd::docs::RenderFunctionReference();
  const char* path = argc - first == 1 ? argv[first] : nullptr;
  FILE* out = path ? std::fopen(path, "wb") : stdout;
  if (!out) {
    std::perror(path);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = (path ? std::fclose(out) : std::fflush(out)) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "refgen: cannot write %s\n", path ? path : "the output");
    return 1;
  }
  return 0;
}
