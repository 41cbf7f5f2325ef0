// Message ids the encryption functions record as their last error.
#pragma once

#include <cstdint>
#include <memory>

namespace tvstd::crypt {

class Cipher;

constexpr uint32_t kErrNoAlgorithm = 50;
constexpr uint32_t kErrCopy = 51;
constexpr uint32_t kErrTempFile = 52;
constexpr uint32_t kErrOpen = 53;
constexpr uint32_t kErrRead = 54;
constexpr uint32_t kErrWrite = 55;
constexpr uint32_t kErrInit = 56;
constexpr uint32_t kErrEncode = 57;
constexpr uint32_t kErrDecode = 58;
constexpr uint32_t kErrOutOfMemory = 59;
constexpr uint32_t kErrEmptyPassword = 60;
constexpr uint32_t kErrBadPassword = 61;

// Creates and keys the cipher of an algorithm (1 or 2); 0 or the error id.
uint32_t MakeCipher(int algorithm, const char* password, std::unique_ptr<Cipher>& out);

}  // namespace tvstd::crypt
