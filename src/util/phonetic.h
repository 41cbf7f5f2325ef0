// Phonetic code of a French word or name (Windows-1252 text): words that sound
// alike get the same code, e.g. Rousseau and Russo both give RUSO.
#pragma once

#include <string>
#include <string_view>

namespace tvstd {

// Longest text looked at; the rest is ignored.
constexpr size_t kPhoneticMaxInput = 32000;

std::string PhoneticCode(std::string_view text);

}  // namespace tvstd
