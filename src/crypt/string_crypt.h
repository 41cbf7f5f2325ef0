// Encryption of strings: cipher then, in the text format, the printable form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvstd::crypt {

// The outcome of one string operation: the bytes, or the message id (50-61) of
// the failure, in which case the bytes are empty.
struct StringResult {
  std::string bytes;
  uint32_t error = 0;
};

StringResult EncryptString(std::string_view data, const char* password, int algorithm, int format);
StringResult DecryptString(std::string_view data, const char* password, int algorithm, int format);

}  // namespace tvstd::crypt
