// Conversion of the 16-bit text of workbooks to the ANSI code page every host
// and every other text of the component works in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvstd::xls {

// units little-endian UTF-16 code units at text; characters the code page
// lacks become the system's replacement character.
std::string Utf16ToAnsi(const uint8_t* text, size_t units);

}  // namespace tvstd::xls
