// The message ids the encryption functions record as their last error, by the
// names the encryption engine uses.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/message_ids.h"

namespace tvstd::crypt {

class Cipher;

constexpr uint32_t kErrNoAlgorithm = msg::kCryptNoAlgorithm;
constexpr uint32_t kErrCopy = msg::kCryptCopyError;
constexpr uint32_t kErrTempFile = msg::kCryptTempFile;
constexpr uint32_t kErrOpen = msg::kCryptOpenError;
constexpr uint32_t kErrRead = msg::kCryptReadError;
constexpr uint32_t kErrWrite = msg::kCryptWriteError;
constexpr uint32_t kErrInit = msg::kCryptInitError;
constexpr uint32_t kErrEncode = msg::kCryptEncodeError;
constexpr uint32_t kErrDecode = msg::kCryptDecodeError;
constexpr uint32_t kErrOutOfMemory = msg::kCryptOutOfMemory;
constexpr uint32_t kErrEmptyPassword = msg::kCryptEmptyPassword;
constexpr uint32_t kErrBadPassword = msg::kCryptCorrupted;

// Creates and keys the cipher of an algorithm (1 or 2); 0 or the error id.
uint32_t MakeCipher(int algorithm, const char* password, std::unique_ptr<Cipher>& out);

}  // namespace tvstd::crypt
