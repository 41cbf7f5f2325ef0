// Byte cipher and RC5 cipher; see cipher.h.
#include "crypt/cipher.h"

#include <cstring>
#include <vector>

#include "frame/bytes.h"

namespace tvstd::crypt {
namespace {

// Fixed values of the byte cipher. They are part of the data format: every build
// that must read data written by another uses the same ones. They are not a
// secret; the password is.
constexpr std::array<uint8_t, 16> kInitialKey = {0x3A, 0xC5, 0x17, 0x8E, 0x62, 0xF1, 0x09, 0xB4,
                                                 0x5D, 0x27, 0xE8, 0x90, 0x4B, 0xD6, 0x73, 0x1C};
constexpr int kFirstByteModulus = 7;
constexpr uint8_t kSingleByteAddend = 0x35;
constexpr uint8_t kMiddleByteAddend = 0x5B;

// The count is taken modulo 32, so a whole data word can serve as the rotation count. Zero is
// handled apart because shifting a 32-bit value by 32 is undefined.
inline uint32_t Rotl(uint32_t v, uint32_t n) {
  n &= 31;
  return n ? (v << n) | (v >> (32 - n)) : v;
}
inline uint32_t Rotr(uint32_t v, uint32_t n) {
  n &= 31;
  return n ? (v >> n) | (v << (32 - n)) : v;
}
// Expects v within 0-15. At n = 0 the right shift by 4 then yields nothing, so no special case is
// needed. Rotl4(9, 1) gives 0x12 | 0x01, masked to 3.
inline uint8_t Rotl4(uint8_t v, unsigned n) {
  n &= 3;
  return static_cast<uint8_t>(((v << n) | (v >> (4 - n))) & 0x0F);
}
inline uint8_t Rotr4(uint8_t v, unsigned n) {
  n &= 3;
  return static_cast<uint8_t>(((v >> n) | (v << (4 - n))) & 0x0F);
}

}  // namespace

// ---------------------------------------------------------------------------
// Algorithm 1

ByteCipher::ByteCipher() : key_(kInitialKey) {}

// Encrypts a scrambled copy of the password under the initial key, then mixes the result into that
// key. Resetting key_ first makes the outcome depend on this password alone. A null or empty
// password answers false and leaves the initial key in place.
bool ByteCipher::InitPassword(const char* password) {
  key_ = kInitialKey;
  const size_t length = password ? std::strlen(password) : 0;
  if (length == 0) return false;
  std::vector<uint8_t> q(password, password + length);
  const size_t n = length > 16 ? length : 16;
  // The remainder is signed, whatever the platform's char is: 0x41 gives 2, but 0xE9 is -23 and
  // gives -2, stored as 0xFE. An unsigned remainder would change the key for passwords with bytes
  // above 0x7F.
  q[0] = static_cast<uint8_t>(static_cast<int8_t>(q[0]) % kFirstByteModulus);
  for (size_t i = 0; i + 1 < length; ++i) q[i + 1] ^= q[i];
  Encrypt(q.data(), length);
  // Runs at least once round the key and goes on for longer passwords: with 20 characters,
  // positions 0-3 are mixed twice. The update is in place, so position 15 already takes in the new
  // position 0. A shorter password repeats through i % length.
  for (size_t i = 0; i < n; ++i) {
    key_[i % 16] =
        static_cast<uint8_t>(((key_[(i + 1) % 16] + q[i % length]) & 0xFF) ^ ((n * i) & 0xFF));
  }
  return true;
}

// Adds the key as four little-endian words, wrapping, then adds the two halves of the sum and
// keeps the low byte. It stands in for the position-dependent key bytes when a buffer has a single
// byte.
uint8_t ByteCipher::FoldedKeyByte() const {
  uint32_t s = 0;
  for (int w = 0; w < 4; ++w) s += LoadLe32(key_.data() + 4 * w);
  return static_cast<uint8_t>((s & 0xFFFF) + (s >> 16));
}

void ByteCipher::Encrypt(uint8_t* b, size_t m) const {
  if (m == 0) return;
  if (m == 1) {
    b[0] = static_cast<uint8_t>((b[0] + kSingleByteAddend) ^ FoldedKeyByte());
    return;
  }
  // Each byte chains on the one before it, so the loop runs at the latency of
  // that chain: the previous byte stays in a register (a reload would put a
  // store-to-load forwarding on the chain), and the mirror byte, which does
  // not depend on the chain, is summed in off it.
  uint8_t prev = static_cast<uint8_t>((b[0] + b[m - 1]) ^ key_[15]);
  b[0] = prev;
  // Step i changes b[i] first and then its mirror b[j] using the new b[i]; Decrypt relies on that
  // order. For m = 4, step 1 pairs bytes 1 and 2, step 2 pairs them again the other way round, and
  // step 3 pairs 3 with 0.
  auto step = [&](size_t i) {
    const size_t k = (i - 1) & 15;
    const size_t j = m - 1 - i;
    const uint8_t cur = static_cast<uint8_t>((b[i] + b[j] + prev) ^ key_[15 - k]);
    b[i] = cur;
    b[j] = static_cast<uint8_t>((b[j] + cur) ^ key_[k]);
    prev = cur;
  };
  // An odd length has a middle byte, its own mirror: it takes both steps.
  const size_t middle = m % 2 ? m / 2 : m;
  size_t i = 1;
  for (; i < middle; ++i) step(i);
  // Reached with i < m only for odd lengths. The general step would add the byte to itself as its
  // own mirror, which could not be undone, so the middle byte takes the constant in place of a
  // mirror.
  if (i < m) {
    const size_t k = (i - 1) & 15;
    const uint8_t cur = static_cast<uint8_t>((b[i] + prev) ^ key_[15 - k]);
    prev = static_cast<uint8_t>((cur + kMiddleByteAddend) ^ key_[k]);
    b[i] = prev;
    ++i;
  }
  for (; i < m; ++i) step(i);
}

void ByteCipher::Decrypt(uint8_t* b, size_t m) const {
  if (m == 0) return;
  if (m == 1) {
    b[0] = static_cast<uint8_t>((b[0] ^ FoldedKeyByte()) - kSingleByteAddend);
    return;
  }
  // Undoes the steps from last to first, since each used values left by the ones before it. Byte 0
  // comes after the loop because its first change added the original last byte, which is restored
  // by then.
  for (size_t i = m - 1; i >= 1; --i) {
    const size_t k = (i - 1) % 16;
    const size_t j = m - 1 - i;
    if (j == i) {
      b[i] = static_cast<uint8_t>((b[i] ^ key_[k]) - kMiddleByteAddend);
      b[i] = static_cast<uint8_t>((b[i] ^ key_[15 - k]) - b[i - 1]);
    } else {
      // The mirror goes first: undoing it needs b[i] still encrypted, and undoing b[i] needs the
      // mirror restored. When j is i - 1, this line also restores the previous byte that the next
      // one subtracts.
      b[j] = static_cast<uint8_t>((b[j] ^ key_[k]) - b[i]);
      b[i] = static_cast<uint8_t>((b[i] ^ key_[15 - k]) - b[i - 1] - b[j]);
    }
  }
  b[0] = static_cast<uint8_t>((b[0] ^ key_[15]) - b[m - 1]);
}

// ---------------------------------------------------------------------------
// Algorithm 2

std::array<uint8_t, 16> Rc5Cipher::PasswordHash(const uint8_t* p, size_t length) {
  // Rounds up to whole 64-byte blocks with room for the four length bytes: 0 to 60 characters take
  // one block, 61 take two.
  const size_t n = (length + 4 + 63) / 64 * 64;
  std::vector<uint8_t> buffer(n, 0);
  if (length) std::memcpy(buffer.data(), p, length);
  buffer[length] = 0x01;
  // The length is a little-endian byte count and must be written after the marker: at length 60
  // both fall on offset 60 and the length wins. Swapping the two writes would change the key for
  // such passwords.
  StoreLe32(buffer.data() + n - 4, static_cast<uint32_t>(length));

  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  // The working registers start from H once and run on across blocks.
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (size_t off = 0; off < n; off += 64) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) w[t] = LoadLe32(buffer.data() + off + 4 * t);
    // The schedule has no rotation here, as in SHA-0; adding SHA-1's one-bit rotation would give
    // different keys.
    for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];
    for (int t = 0; t < 80; ++t) {
      uint32_t f, k;
      if (t < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      const uint32_t temp = Rotl(a, 5) + f + e + w[t] + k;
      e = d;
      d = c;
      c = Rotl(b, 30);
      b = a;
      a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::array<uint8_t, 16> key{};
  // The key is the first four hash words in little-endian order; the fifth is left out.
  for (int i = 0; i < 4; ++i) StoreLe32(key.data() + 4 * i, h[i]);
  return key;
}

// A null password counts as empty and is still hashed, from padding alone, so this succeeds where
// ByteCipher answers false.
bool Rc5Cipher::InitPassword(const char* password) {
  const size_t length = password ? std::strlen(password) : 0;
  auto key = PasswordHash(reinterpret_cast<const uint8_t*>(password), length);
  return SetKey(key.data(), key.size());
}

bool Rc5Cipher::SetKey(const uint8_t* key, size_t length) {
  // Key bytes are packed into little-endian words, the last one padded with zeros. A 16-byte key
  // gives 4 words; an empty key gives one zero word, so the modulus below is never zero.
  const size_t c = length == 0 ? 1 : (length + 3) / 4;
  std::vector<uint32_t> l(c, 0);
  for (size_t i = 0; i < length; ++i) l[i / 4] |= uint32_t{key[i]} << (8 * (i % 4));
  s_[0] = 0xB7E15163;
  for (int i = 1; i < kTableWords; ++i) s_[i] = s_[i - 1] + 0x9E3779B9;
  uint32_t a = 0, b = 0;
  size_t i = 0, j = 0;
  // Goes three times over the 18 table words, 54 steps, while cycling through the key words. Both
  // a and b carry from step to step, so the two updates must keep their order. The first step sets
  // s_[0] to 0xB7E15163 rotated left by 3, 0xBF0A8B1D.
  for (int step = 0; step < 3 * kTableWords; ++step) {
    a = s_[i] = Rotl(s_[i] + a + b, 3);
    b = l[j] = Rotl(l[j] + a + b, a + b);
    i = (i + 1) % kTableWords;
    j = (j + 1) % c;
  }
  return true;
}

void Rc5Cipher::EncryptBlock(uint32_t& lo, uint32_t& hi) const {
  // The block's second word plays the part of RC5's first word.
  uint32_t a = hi + s_[0];
  uint32_t b = lo + s_[1];
  for (int i = 1; i <= kRounds; ++i) {
    a = Rotl(a ^ b, b) + s_[2 * i];
    b = Rotl(b ^ a, a) + s_[2 * i + 1];
  }
  lo = b;
  hi = a;
}

// Takes the rounds backwards and restores b before a, because b was computed last from the a still
// at hand. The subtractions wrap like the additions they undo.
void Rc5Cipher::DecryptBlock(uint32_t& lo, uint32_t& hi) const {
  uint32_t b = lo;
  uint32_t a = hi;
  for (int i = kRounds; i >= 1; --i) {
    b = Rotr(b - s_[2 * i + 1], a) ^ a;
    a = Rotr(a - s_[2 * i], b) ^ b;
  }
  hi = a - s_[0];
  lo = b - s_[1];
}

// Runs the same rounds on one byte split into two 4-bit halves, using the low four bits of each
// table word and rotations of 0-3. This keeps a tail byte one byte long.
uint8_t Rc5Cipher::Nibble(uint8_t x) const {
  uint8_t a = x >> 4, c = x & 0x0F;
  a = static_cast<uint8_t>((a + s_[0]) & 0x0F);
  c = static_cast<uint8_t>((c + s_[1]) & 0x0F);
  for (int i = 1; i <= kRounds; ++i) {
    a = static_cast<uint8_t>((Rotl4(a ^ c, c % 4) + s_[2 * i]) & 0x0F);
    c = static_cast<uint8_t>((Rotl4(c ^ a, a % 4) + s_[2 * i + 1]) & 0x0F);
  }
  return static_cast<uint8_t>(a << 4 | c);
}

uint8_t Rc5Cipher::InverseNibble(uint8_t x) const {
  uint8_t a = x >> 4, c = x & 0x0F;
  for (int i = kRounds; i >= 1; --i) {
    // The difference is masked before rotating because it can go below zero and Rotr4 needs a
    // value of 0-15.
    c = static_cast<uint8_t>(Rotr4(static_cast<uint8_t>((c - s_[2 * i + 1]) & 0x0F), a % 4) ^ a);
    a = static_cast<uint8_t>(Rotr4(static_cast<uint8_t>((a - s_[2 * i]) & 0x0F), c % 4) ^ c);
  }
  a = static_cast<uint8_t>((a - s_[0]) & 0x0F);
  c = static_cast<uint8_t>((c - s_[1]) & 0x0F);
  return static_cast<uint8_t>(a << 4 | c);
}

// Chains whole blocks from a zero start value, then encrypts the remaining 0-7 bytes singly so the
// length stays the same. With 13 bytes, one block is followed by five single bytes.
void Rc5Cipher::Encrypt(uint8_t* buffer, size_t m) const {
  uint32_t prevLo = 0, prevHi = 0;
  size_t off = 0;
  for (; off + 8 <= m; off += 8) {
    uint32_t lo = LoadLe32(buffer + off) ^ prevLo;
    uint32_t hi = LoadLe32(buffer + off + 4) ^ prevHi;
    EncryptBlock(lo, hi);
    StoreLe32(buffer + off, lo);
    StoreLe32(buffer + off + 4, hi);
    prevLo = lo;
    prevHi = hi;
  }
  // The tail starts from the first byte of the last cipher block, or 0 when there was none. In the
  // 13-byte case byte 8 is mixed with byte 0 and byte 9 with the encrypted byte 8.
  uint8_t v = off ? buffer[off - 8] : 0;
  for (; off < m; ++off) {
    buffer[off] = Nibble(buffer[off] ^ v);
    v = buffer[off];
  }
}

void Rc5Cipher::Decrypt(uint8_t* buffer, size_t m) const {
  uint32_t prevLo = 0, prevHi = 0;
  size_t off = 0;
  // Unlike encryption, CBC decryption of a block needs only the cipher text
  // before it: four blocks at a time run their rounds side by side, each
  // round's rotations independent of the others'.
  constexpr int kLanes = 2;
  for (; off + 8 * kLanes <= m; off += 8 * kLanes) {
    uint32_t a[kLanes], b[kLanes], cLo[kLanes], cHi[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      // The cipher words are kept because the stores below overwrite them in the buffer and the
      // next block still needs them for its chain.
      cLo[l] = b[l] = LoadLe32(buffer + off + 8 * l);
      cHi[l] = a[l] = LoadLe32(buffer + off + 8 * l + 4);
    }
    for (int i = kRounds; i >= 1; --i) {
      for (int l = 0; l < kLanes; ++l) {
        b[l] = Rotr(b[l] - s_[2 * i + 1], a[l]) ^ a[l];
        a[l] = Rotr(a[l] - s_[2 * i], b[l]) ^ b[l];
      }
    }
    for (int l = 0; l < kLanes; ++l) {
      StoreLe32(buffer + off + 8 * l, (b[l] - s_[1]) ^ prevLo);
      StoreLe32(buffer + off + 8 * l + 4, (a[l] - s_[0]) ^ prevHi);
      prevLo = cLo[l];
      prevHi = cHi[l];
    }
  }
  for (; off + 8 <= m; off += 8) {
    const uint32_t cLo = LoadLe32(buffer + off);
    const uint32_t cHi = LoadLe32(buffer + off + 4);
    uint32_t lo = cLo, hi = cHi;
    DecryptBlock(lo, hi);
    StoreLe32(buffer + off, lo ^ prevLo);
    StoreLe32(buffer + off + 4, hi ^ prevHi);
    prevLo = cLo;
    prevHi = cHi;
  }
  // The low byte of prevLo is the cipher byte at off - 8; the buffer itself already holds plain
  // text there.
  uint8_t v = off ? static_cast<uint8_t>(prevLo) : 0;
  for (; off < m; ++off) {
    const uint8_t y = buffer[off];
    buffer[off] = InverseNibble(y) ^ v;
    v = y;
  }
}

uint32_t ByteSum(const uint8_t* p, size_t n) {
  // Eight bytes a step into four 16-bit lanes (two bytes each), folded every
  // 128 steps before a lane can pass 65,535 (128 x 2 x 255 = 65,280).
  constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
  constexpr uint64_t kLanes = 0x0000FFFF0000FFFFull;
  uint32_t sum = 0;
  while (n >= 8) {
    size_t steps = n / 8 < 128 ? n / 8 : 128;
    n -= steps * 8;
    uint64_t a = 0, b = 0;
    // Pairs of steps feed two separate sums, so neither addition waits for the other. The lanes
    // are all added together in the end, so the machine's byte order does not affect the result.
    for (; steps >= 2; steps -= 2, p += 16) {
      uint64_t x, y;
      std::memcpy(&x, p, 8);
      std::memcpy(&y, p + 8, 8);
      a += (x & kEven) + ((x >> 8) & kEven);
      b += (y & kEven) + ((y >> 8) & kEven);
    }
    if (steps) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      a += (x & kEven) + ((x >> 8) & kEven);
      p += 8;
    }
    // Adds neighbouring 16-bit lanes into 32-bit ones, which leaves room for the carry before the
    // halves are added to the total.
    a = (a & kLanes) + ((a >> 16) & kLanes);
    b = (b & kLanes) + ((b >> 16) & kLanes);
    sum += static_cast<uint32_t>(a) + static_cast<uint32_t>(a >> 32) + static_cast<uint32_t>(b) +
           static_cast<uint32_t>(b >> 32);
  }
  while (n--) sum += *p++;
  return sum;
}

// The caller owns the new cipher and must key it: an Rc5Cipher starts with a table of zeros, a
// ByteCipher with the fixed initial key.
std::unique_ptr<Cipher> CreateCipher(int algorithm) {
  if (algorithm == 1) return std::make_unique<ByteCipher>();
  if (algorithm == 2) return std::make_unique<Rc5Cipher>();
  return nullptr;
}

}  // namespace tvstd::crypt
