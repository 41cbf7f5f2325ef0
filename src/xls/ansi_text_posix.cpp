// Windows-1252, the ANSI code page of the hosts, by the component's one table.
#include "xls/ansi_text.h"

#include "frame/bytes.h"
#include "frame/cp1252.h"

namespace tvstd::xls {

std::string Utf16ToAnsi(const uint8_t* text, size_t units) {
  std::string out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) out.push_back(util::Cp1252FromUtf16(LoadLe16(text + 2 * i)));
  return out;
}

}  // namespace tvstd::xls
