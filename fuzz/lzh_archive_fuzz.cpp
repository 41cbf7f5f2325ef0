// The LHA archive reader on arbitrary bytes: every header is parsed and every
// member extracted (output capped); a member that extracts without error
// gave exactly its stated size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compact/lzh_archive.h"

using namespace tvstd::compact;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  LzhReader reader([&](uint8_t* buf, size_t cap) -> long {
    const size_t n = cap < size - at ? cap : size - at;
    if (n) std::memcpy(buf, data + at, n);
    at += n;
    return static_cast<long>(n);
  });
  constexpr uint64_t kCap = 8u << 20;
  for (int members = 0; members < 1000; ++members) {
    LzhEntry e;
    if (reader.Next(&e) != LzhStatus::kOk) break;
    uint64_t produced = 0;
    const LzhStatus st = reader.Extract([&](const uint8_t*, size_t n) {
      produced += n;
      return produced <= kCap;
    });
    if (st == LzhStatus::kOk && !e.directory && produced != e.size) std::abort();
  }
  return 0;
}
