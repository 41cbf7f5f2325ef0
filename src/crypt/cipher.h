// The two password ciphers of the encryption functions. Both work in place and
// never change a buffer's length; every Encrypt or Decrypt call starts afresh,
// only the key carries over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tvstd::crypt {

class Cipher {
 public:
  virtual ~Cipher() = default;
  // Derives the key from a NUL-terminated password.
  virtual bool InitPassword(const char* password) = 0;
  virtual bool SetKey(const uint8_t* key, size_t length) = 0;
  virtual void Encrypt(uint8_t* buffer, size_t length) const = 0;
  virtual void Decrypt(uint8_t* buffer, size_t length) const = 0;
};

// Algorithm 1: the component's own byte cipher, a 16-byte key state mixed into
// each byte together with its neighbour and its mirror position.
class ByteCipher final : public Cipher {
 public:
  ByteCipher();
  bool InitPassword(const char* password) override;
  bool SetKey(const uint8_t*, size_t) override { return true; }
  void Encrypt(uint8_t* buffer, size_t length) const override;
  void Decrypt(uint8_t* buffer, size_t length) const override;
  const std::array<uint8_t, 16>& Key() const { return key_; }

 private:
  uint8_t FoldedKeyByte() const;
  std::array<uint8_t, 16> key_;
};

// Algorithm 2: RC5 with 32-bit words and 8 rounds in cipher-block chaining,
// keyed by a password hash built on the SHA-0 compression function.
class Rc5Cipher final : public Cipher {
 public:
  static constexpr int kRounds = 8;
  static constexpr int kTableWords = 2 * kRounds + 2;

  bool InitPassword(const char* password) override;
  bool SetKey(const uint8_t* key, size_t length) override;
  void Encrypt(uint8_t* buffer, size_t length) const override;
  void Decrypt(uint8_t* buffer, size_t length) const override;

  // One block as two words: lo is bytes 0-3, hi bytes 4-7.
  void EncryptBlock(uint32_t& lo, uint32_t& hi) const;
  void DecryptBlock(uint32_t& lo, uint32_t& hi) const;
  uint8_t Nibble(uint8_t x) const;
  uint8_t InverseNibble(uint8_t x) const;

  // The 16-byte key derived from a password of the given length.
  static std::array<uint8_t, 16> PasswordHash(const uint8_t* password, size_t length);

 private:
  std::array<uint32_t, kTableWords> s_{};
};

// The 32-bit sum of the bytes (wrapping), the check value of an encrypted file.
uint32_t ByteSum(const uint8_t* data, size_t length);

// Algorithm 1 or 2; nullptr for any other number.
std::unique_ptr<Cipher> CreateCipher(int algorithm);

}  // namespace tvstd::crypt
