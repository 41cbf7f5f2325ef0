// Key strings come from programs: any bytes parse or are refused without
// harm, and a string that parses presses every key as often as it lets go.
#include <cstdlib>
#include <map>
#include <string_view>

#include "system/keystrokes.h"

using namespace tvstd::keys;

namespace {

int16_t Layout(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(0x100 | c);
  if (c >= '0' && c <= '9') return c;
  if (c == '!') return 0x601;  // Control, Alt and a key
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<KeyEvent> events;
  if (!ParseKeys(std::string_view(reinterpret_cast<const char*>(data), size), Layout, &events))
    return 0;
  std::map<uint32_t, long> balance;
  for (const KeyEvent& e : events) {
    if (e.message == kKeyDown || e.message == kSysKeyDown)
      ++balance[e.param];
    else if (e.message == kKeyUp || e.message == kSysKeyUp)
      --balance[e.param];
    else if (e.message != kChar)
      abort();
  }
  for (const auto& [key, count] : balance)
    if (count != 0) abort();
  return 0;
}
