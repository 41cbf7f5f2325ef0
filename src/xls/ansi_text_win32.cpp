// The system's conversion to the ANSI code page.
#include <windows.h>

#include <vector>

#include "frame/bytes.h"
#include "xls/ansi_text.h"

namespace tvstd::xls {

// Widens the little-endian units, asks the system for the converted length, then converts in a
// second call.
std::string Utf16ToAnsi(const uint8_t* text, size_t units) {
  if (units == 0) return {};
  std::vector<wchar_t> wide(units);
  for (size_t i = 0; i < units; ++i) wide[i] = static_cast<wchar_t>(LoadLe16(text + 2 * i));
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(units), nullptr, 0, nullptr,
                              nullptr);
  // When sizing fails, each unit becomes a question mark, so three units give three.
  if (n <= 0) return std::string(units, '?');
  // The length may differ from units under a multi-byte code page.
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(units), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace tvstd::xls
