// The ANSI code page of the component's texts (Windows-1252) against UTF-16,
// for the file formats that store UTF-16 (version resources, shell links), and
// against UTF-8, the file names of POSIX systems.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvstd::util {

// '?' for a character the code page cannot show.
char Cp1252FromUtf16(uint16_t c);
uint16_t Cp1252ToUtf16(unsigned char c);
std::u16string Cp1252ToUtf16(std::string_view text);

std::string Cp1252ToUtf8(std::string_view text);
// Characters outside the code page become '?'; bytes that are not UTF-8 are
// taken as they are.
std::string Utf8ToCp1252(std::string_view text);

}  // namespace tvstd::util
