// Directory parsing on arbitrary bytes: no read outside the input, and
// whatever parses encodes back to exactly the same bytes.
#include <cstdlib>
#include <cstring>

#include "archive/format.h"

using namespace tvstd::archive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ArchiveEntry> entries;
  if (!ParseDirectory(data, size, &entries)) {
    if (!entries.empty()) abort();
    return 0;
  }
  auto back = EncodeDirectory(entries, false);
  if (back.size() != size || DirectorySize(entries) != size ||
      std::memcmp(back.data(), data, size) != 0)
    abort();
  return 0;
}
