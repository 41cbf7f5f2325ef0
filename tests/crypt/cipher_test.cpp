// Ciphers and text form of encrypted data.
#include "crypt/cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypt/string_crypt.h"
#include "crypt/text_encoding.h"
#include "frame/bytes.h"

namespace tvstd::crypt {
namespace {

// Exercises the two ciphers through the common interface and then by type, followed by the text
// encoding and the string functions that take an algorithm and a format. The data comes from this
// seeded generator, which gives the same bytes on every run, and Hex supplies the keys and blocks
// of the reference vectors. Ciphers change a buffer in place, so the round trips keep a copy of
// the plain bytes to compare with. A key or password has to be set before a cipher is used.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    // Taken from bits 16 to 23, because the low bits of a generator modulo 2^32 repeat after short
    // periods.
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// Reads two digits per byte, so "68204ADD" gives 68 20 4A DD; a single digit left at the end is
// dropped.
std::vector<uint8_t> Hex(const char* s) {
  std::vector<uint8_t> out;
  for (; s[0] && s[1]; s += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(s, 2), nullptr, 16)));
  return out;
}

TEST(Cipher, RoundTripsEveryLengthWithBothAlgorithms) {
  for (int algorithm : {1, 2}) {
    // The lengths lie on both sides of one and of two 8-byte blocks, and 64001 leaves one byte
    // over after 8000 blocks.
    for (size_t n : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 64000, 64001}) {
      auto c = CreateCipher(algorithm);
      ASSERT_TRUE(c->InitPassword("secret"));
      auto plain = Bytes(n, static_cast<uint8_t>(n));
      auto data = plain;
      c->Encrypt(data.data(), data.size());
      // An empty buffer cannot change and a single byte may map to itself, so a difference is
      // asked for only from two bytes on.
      if (n >= 2) {
        EXPECT_NE(data, plain) << algorithm << " " << n;
      }
      c->Decrypt(data.data(), data.size());
      EXPECT_EQ(data, plain) << "algorithm " << algorithm << " length " << n;
    }
  }
}

TEST(Cipher, EveryCallStartsAfresh) {
  for (int algorithm : {1, 2}) {
    auto c = CreateCipher(algorithm);
    ASSERT_TRUE(c->InitPassword("pw"));
    // Both buffers start equal, so equal results show that the second call did not go on from
    // where the first had left the chaining.
    auto a = Bytes(20, 3), b = a;
    c->Encrypt(a.data(), a.size());
    c->Encrypt(b.data(), b.size());
    EXPECT_EQ(a, b);
  }
}

TEST(ByteCipher, EmptyPasswordFails) {
  ByteCipher c;
  EXPECT_FALSE(c.InitPassword(""));
  // The same object accepts a valid password after refusing an empty one.
  EXPECT_TRUE(c.InitPassword("a"));
}

// The first two passwords differ only in their last character, which must therefore reach the key.
// The third has 36 characters, more than sixteen.
TEST(ByteCipher, PasswordsGiveDifferentKeys) {
  ByteCipher a, b, c;
  a.InitPassword("alpha");
  b.InitPassword("alphb");
  c.InitPassword("a-password-longer-than-sixteen-bytes");
  EXPECT_NE(a.Key(), b.Key());
  EXPECT_NE(a.Key(), c.Key());
}

// RC5-32 with 8 rounds and a 16-byte key. Expected blocks were computed with
// the RC5 implementation of Debian's libcrypto++-dev 8.7.0 (RC5::Encryption with
// 8 rounds), in the standard word order. This cipher takes the block's second
// word as RC5's first, so its input and output are the standard blocks with
// their two halves swapped.
TEST(Rc5Cipher, BlockMatchesReferenceVectors) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"00000000000000000000000000000000", "0000000000000000", "68204ADD35F7D91A"},
      {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "C7E673B34869B2A4"},
      {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "E7004D32C3C23011"},
  };
  auto word = [](const std::vector<uint8_t>& v, size_t at) { return LoadLe32(v.data() + at); };
  for (const auto& c : cases) {
    Rc5Cipher rc5;
    auto key = Hex(c.key);
    // The 16 key bytes are given directly, so the password hash plays no part in this comparison.
    ASSERT_TRUE(rc5.SetKey(key.data(), key.size()));
    auto p = Hex(c.plain), x = Hex(c.cipher);
    // Words are read low byte first: the plain block 21A5DBEE154B8F6D gives hi = 0xEEDBA521 and lo
    // = 0x6D8F4B15.
    uint32_t lo = word(p, 4), hi = word(p, 0);  // swapped halves
    rc5.EncryptBlock(lo, hi);
    EXPECT_EQ(lo, word(x, 4)) << c.key;
    EXPECT_EQ(hi, word(x, 0)) << c.key;
    rc5.DecryptBlock(lo, hi);
    EXPECT_EQ(lo, word(p, 4));
    EXPECT_EQ(hi, word(p, 0));
  }
}

TEST(Rc5Cipher, NibbleIsABijection) {
  Rc5Cipher rc5;
  rc5.InitPassword("k");
  // With 256 inputs and no output seen twice, every byte value is hit exactly once, so each has a
  // single inverse.
  std::vector<bool> seen(256);
  for (int x = 0; x < 256; ++x) {
    const uint8_t y = rc5.Nibble(static_cast<uint8_t>(x));
    EXPECT_FALSE(seen[y]);
    seen[y] = true;
    EXPECT_EQ(rc5.InverseNibble(y), x);
  }
}

TEST(Rc5Cipher, ShortBufferUsesNibblesChainedFromZero) {
  Rc5Cipher rc5;
  rc5.InitPassword("k");
  uint8_t b[3] = {1, 2, 3};
  rc5.Encrypt(b, 3);
  // Three bytes do not fill a block, so they are coded one at a time. The first is combined with
  // 0, giving Nibble(1); the second is XORed with the first output before its own lookup.
  const uint8_t first = rc5.Nibble(1);
  EXPECT_EQ(b[0], first);
  EXPECT_EQ(b[1], rc5.Nibble(2 ^ first));
}

TEST(Rc5Cipher, DifferentPasswordsGiveDifferentBlocks) {
  Rc5Cipher a, b;
  a.InitPassword("one");
  b.InitPassword("two");
  uint8_t x[8] = {}, y[8] = {};
  a.Encrypt(x, 8);
  b.Encrypt(y, 8);
  // Copied into vectors because EXPECT_NE on the arrays would compare their addresses, which
  // always differ.
  EXPECT_NE(std::vector<uint8_t>(x, x + 8), std::vector<uint8_t>(y, y + 8));
}

TEST(Rc5Cipher, PasswordHashBlockBoundary) {
  // 60 characters fill one block exactly (the length overwrites the 0x01);
  // 61 need a second block. Both must differ from their neighbours.
  const std::string p59(59, 'x'), p60(60, 'x'), p61(61, 'x');
  auto h59 = Rc5Cipher::PasswordHash(reinterpret_cast<const uint8_t*>(p59.data()), 59);
  auto h60 = Rc5Cipher::PasswordHash(reinterpret_cast<const uint8_t*>(p60.data()), 60);
  auto h61 = Rc5Cipher::PasswordHash(reinterpret_cast<const uint8_t*>(p61.data()), 61);
  EXPECT_NE(h59, h60);
  EXPECT_NE(h60, h61);
  // Deterministic.
  EXPECT_EQ(h60, Rc5Cipher::PasswordHash(reinterpret_cast<const uint8_t*>(p60.data()), 60));
}

// Base64 without the closing "=" signs: three bytes give four characters, two left over give
// three, and one gives two.
TEST(TextEncoding, Cases) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"abc", "YWJj"},
      {"ab", "YWI"},
      {"a", "YQ"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size()), c.out);
    auto back = DecodeText(c.out);
    EXPECT_EQ(std::string(back.begin(), back.end()), c.in);
  }
}

TEST(TextEncoding, LinesOfEightyCharacters) {
  auto b60 = Bytes(60, 1), b61 = Bytes(61, 1);
  const std::string t60 = EncodeText(b60.data(), 60);
  // 60 bytes make 20 groups of four, a full line of 80 characters. The line break follows even
  // though no data comes after it, hence 82.
  ASSERT_EQ(t60.size(), 82u);
  EXPECT_EQ(t60.substr(80), "\r\n");
  const std::string t61 = EncodeText(b61.data(), 61);
  // The 61st byte adds two characters after the break: 80 + 2 + 2 = 84.
  ASSERT_EQ(t61.size(), 84u);
  EXPECT_EQ(t61.substr(80, 2), "\r\n");
  // The same seed gives both buffers the same first 60 bytes, so their first lines must agree.
  EXPECT_EQ(t61.substr(0, 80), t60.substr(0, 80));
}

TEST(TextEncoding, DecodingIgnoresLineBreaksBetweenGroupsAndReadsStrangersAs63) {
  auto data = Bytes(300, 9);
  const std::string text = EncodeText(data.data(), data.size());
  std::string noBreaks;
  for (char ch : text)
    if (ch != '\r' && ch != '\n') noBreaks += ch;
  std::string extraBreaks;
  // Breaks are put before and after each group of four and never inside one, the case the test
  // does not cover.
  for (size_t i = 0; i < noBreaks.size(); i += 4)
    extraBreaks += "\r\n" + noBreaks.substr(i, 4) + "\n";
  EXPECT_EQ(DecodeText(text), data);
  EXPECT_EQ(DecodeText(noBreaks), data);
  EXPECT_EQ(DecodeText(extraBreaks), data);
  // The slash stands for 63, so the three characters outside the alphabet decode as slashes would.
  EXPECT_EQ(DecodeText("////"), DecodeText("*?!/"));
}

TEST(StringCrypt, RoundTripsEveryAlgorithmAndFormat) {
  // The explicit length carries the text past the embedded zero, where a plain literal would end.
  // At 19 it takes in the literal's closing zero as well.
  const std::string text("any \0 bytes \xFF here", 19);
  for (int a : {0, 1, 2})
    for (int f : {0, 1}) {
      auto e = EncryptString(text, "pw", a, f);
      ASSERT_EQ(e.error, 0u);
      auto d = DecryptString(e.bytes, "pw", a, f);
      EXPECT_EQ(d.bytes, text) << a << f;
    }
  // Algorithm 0 applies no cipher, so format 1 gives the bare text form of "abc", as EncodeText
  // does.
  EXPECT_EQ(EncryptString("abc", "x", 0, 1).bytes, "YWJj");
  // Bad arguments are answered by an error code: 50 for the unknown algorithm 3, 60 for an empty
  // password with a cipher.
  EXPECT_EQ(EncryptString("abc", "x", 3, 1).error, 50u);
  EXPECT_EQ(EncryptString("abc", "", 1, 1).error, 60u);
}

}  // namespace
}  // namespace tvstd::crypt
