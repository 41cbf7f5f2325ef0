// Executable files and shell link files are outside input: the version
// resource reader and the link reader must survive any bytes, and whatever the
// link reader accepts must encode and decode to the same fields.
#include <cstdlib>

#include "util/pe_version.h"
#include "util/shortcut.h"

using namespace tvstd::util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PeVersionData version;
  if (ParsePeVersion(data, size, version)) {
    std::string value;
    for (const auto& t : version.tables)
      for (const auto& s : t.strings)
        QueryPeString(version, "\\StringFileInfo\\" + t.key + "\\" + s.first, value);
  }
  ParseVersionBlock(data, size, version);
  ShellLink link;
  if (DecodeShellLink(data, size, link)) {
    const auto bytes = EncodeShellLink(link);
    ShellLink again;
    if (!DecodeShellLink(bytes.data(), bytes.size(), again) || again.target != link.target ||
        again.arguments != link.arguments || again.workingDirectory != link.workingDirectory)
      abort();
  }
  return 0;
}
