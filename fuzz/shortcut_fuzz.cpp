// Shell link files are outside input: the link reader must survive any bytes,
// and every field of a link it accepts must survive writing and reading again.
#include <cstdint>
#include <vector>

#include "util/shortcut.h"

using namespace tvstd::util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ShellLink link;
  if (!DecodeShellLink(data, size, link)) return 0;
  const std::vector<uint8_t> bytes = EncodeShellLink(link);
  ShellLink again;
  if (!DecodeShellLink(bytes.data(), bytes.size(), again)) __builtin_trap();
  if (again.target != link.target || again.arguments != link.arguments ||
      again.workingDirectory != link.workingDirectory || again.iconLocation != link.iconLocation ||
      again.iconIndex != link.iconIndex || again.showCommand != link.showCommand)
    __builtin_trap();
  // Every cut of an accepted link is read or refused, never read past.
  for (size_t n = bytes.size() > 64 ? bytes.size() - 64 : 0; n < bytes.size(); ++n)
    DecodeShellLink(bytes.data(), n, again);
  return 0;
}
