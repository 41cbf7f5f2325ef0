// Encryption of files: a 32-bit sum of the plain bytes, then the cipher text in
// pieces of 64,000 bytes, optionally carried in the text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tvstd::crypt {

constexpr uint32_t kPieceSize = 64000;
// A failure that records no message (a source too short to hold the sum).
constexpr uint32_t kSilentFailure = 0xFFFFFFFF;

// 0 on success, else the message id of the failure (or kSilentFailure).
uint32_t CryptFile(const char* source, const char* destination, const char* password, int algorithm,
                   int format);
uint32_t UncryptFile(const char* source, const char* destination, const char* password,
                     int algorithm, int format);

// The same results handed to a sink as they are made, with no temporary file
// and nothing to seek back to, for a consumer that reads them once (a pipe).
// Encryption reads the source twice, the sum first. The bytes are those the
// file forms write; the error ids those of the same failures there (a sink
// that answers false counts as a write failure). Decryption hands out the
// plain bytes before the sum can say whether the password was right, as the
// file form leaves them in its destination.
using ByteSink = std::function<bool(const uint8_t* data, size_t length)>;
uint32_t CryptFileToSink(const char* source, const ByteSink& sink, const char* password,
                         int algorithm, int format);
uint32_t UncryptFileToSink(const char* source, const ByteSink& sink, const char* password,
                           int algorithm, int format);

}  // namespace tvstd::crypt
