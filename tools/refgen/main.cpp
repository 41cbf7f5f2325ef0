// refgen: writes the function reference to the file named by its argument,
// or to standard output.
#include <cstdio>
#include <string>

#include "reference.h"

int main(int argc, char** argv) {
  const std::string text = tvstd::docs::RenderFunctionReference();
  if (argc > 2) {
    std::fprintf(stderr, "usage: refgen [OUTPUT.md]\n");
    return 1;
  }
  FILE* out = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = (argc == 2 ? std::fclose(out) : std::fflush(out)) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "refgen: cannot write the reference\n");
    return 1;
  }
  return 0;
}
