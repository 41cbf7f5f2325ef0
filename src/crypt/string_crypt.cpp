// String encryption; see string_crypt.h.
#include "crypt/string_crypt.h"

#include <new>
#include <vector>

#include "crypt/cipher.h"
#include "crypt/errors.h"
#include "crypt/text_encoding.h"

namespace tvstd::crypt {

// Clears out first and fills it only once the password has been accepted, so on any non-zero
// return out is null. The caller owns the cipher it receives.
uint32_t MakeCipher(int algorithm, const char* password, std::unique_ptr<Cipher>& out) {
  out.reset();
  std::unique_ptr<Cipher> c;
  try {
    c = CreateCipher(algorithm);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  if (!c) return kErrNoAlgorithm;
  if (!c->InitPassword(password)) return kErrInit;
  out = std::move(c);
  return 0;
}

StringResult EncryptString(std::string_view data, const char* password, int algorithm, int format) {
  // An unknown algorithm is reported even if the password is empty too. Algorithm 0 skips the
  // cipher, and the password is then not looked at.
  if (algorithm < 0 || algorithm > 2) return {{}, kErrNoAlgorithm};
  std::vector<uint8_t> bytes(data.begin(), data.end());
  if (algorithm != 0) {
    if (!password || !*password) return {{}, kErrEmptyPassword};
    std::unique_ptr<Cipher> c;
    if (uint32_t e = MakeCipher(algorithm, password, c)) return {{}, e};
    c->Encrypt(bytes.data(), bytes.size());
  }
  // Raw output may hold zero bytes, so its length must come from the string's size. Any format
  // other than 0 means text.
  if (format == 0) return {std::string(bytes.begin(), bytes.end()), 0};
  return {EncodeText(bytes.data(), bytes.size()), 0};
}

StringResult DecryptString(std::string_view data, const char* password, int algorithm, int format) {
  if (algorithm < 0 || algorithm > 2) return {{}, kErrNoAlgorithm};
  // Undoes the steps of EncryptString in reverse order: the text form has to be removed before the
  // cipher sees the bytes.
  std::vector<uint8_t> bytes =
      format == 0 ? std::vector<uint8_t>(data.begin(), data.end()) : DecodeText(data);
  if (algorithm != 0) {
    if (!password || !*password) return {{}, kErrEmptyPassword};
    std::unique_ptr<Cipher> c;
    if (uint32_t e = MakeCipher(algorithm, password, c)) return {{}, e};
    c->Decrypt(bytes.data(), bytes.size());
  }
  return {std::string(bytes.begin(), bytes.end()), 0};
}

}  // namespace tvstd::crypt
