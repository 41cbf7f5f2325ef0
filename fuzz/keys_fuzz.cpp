// Key strings are outside input: parsing any bytes terminates without fault,
// and a string that parses gives only key and character events in which every
// key goes up as often as it went down, within the queue limit.
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "system/keys.h"
#include "system/keys_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tvstd::keys;
  const Layout* us = FindLayout("us");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<KeyEvent> events;
  auto charToKey = [us](unsigned char c) { return us->charKey[c]; };
  if (!ParseKeys(text, charToKey, &events)) return 0;
  if (events.size() > kMaxEvents) abort();
  std::map<uint32_t, long> balance;
  for (const KeyEvent& e : events) {
    switch (e.message) {
      case kKeyDown:
      case kSysKeyDown: ++balance[e.param]; break;
      case kKeyUp:
      case kSysKeyUp:
        if (--balance[e.param] < 0) abort();  // up before down
        break;
      case kChar:
        if (e.param > 255) abort();
        break;
      default: abort();
    }
  }
  for (const auto& [key, n] : balance)
    if (n != 0) abort();
  return 0;
}
