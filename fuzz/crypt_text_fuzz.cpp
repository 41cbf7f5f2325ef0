// The text form of encrypted data is outside input: decoding never fails on any
// bytes, and encoding what was decoded and decoding again gives the same bytes.
// The ciphers round-trip whatever the input.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "crypt/cipher.h"
#include "crypt/text_encoding.h"

using namespace tvstd::crypt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<uint8_t> bytes = DecodeText(text);
  const std::string encoded = EncodeText(bytes.data(), bytes.size());
  if (DecodeText(encoded) != bytes) abort();
  if (size > 1) {
    const std::string password(reinterpret_cast<const char*>(data), std::min(size, size % 17 + 1));
    for (int algorithm : {1, 2}) {
      auto cipher = CreateCipher(algorithm);
      if (password.find('\0') != std::string::npos || !cipher->InitPassword(password.c_str()))
        continue;
      std::vector<uint8_t> copy(data, data + size);
      cipher->Encrypt(copy.data(), copy.size());
      cipher->Decrypt(copy.data(), copy.size());
      if (std::memcmp(copy.data(), data, size) != 0) abort();
    }
  }
  return 0;
}
