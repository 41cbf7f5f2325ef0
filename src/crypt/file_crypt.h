// Encryption of files: a 32-bit sum of the plain bytes, then the cipher text in
// pieces of 64,000 bytes, optionally carried in the text form.
#pragma once

#include <cstdint>

namespace tvstd::crypt {

constexpr uint32_t kPieceSize = 64000;
// A failure that records no message (a source too short to hold the sum).
constexpr uint32_t kSilentFailure = 0xFFFFFFFF;

// 0 on success, else the message id of the failure (or kSilentFailure).
uint32_t CryptFile(const char* source, const char* destination, const char* password, int algorithm,
                   int format);
uint32_t UncryptFile(const char* source, const char* destination, const char* password,
                     int algorithm, int format);

}  // namespace tvstd::crypt
