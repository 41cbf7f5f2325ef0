// The fast paths of encryption against what they replace: the byte sum, the
// ciphers' output, the text form fed in pieces, and the sink forms of file
// encryption against the file forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crypt/cipher.h"
#include "crypt/errors.h"
#include "crypt/file_crypt.h"
#include "crypt/text_encoding.h"
#include "fileio/fileio.h"
#include "support/scratch.h"

namespace tvstd::crypt {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Data(size_t n, uint32_t seed = 1) {
  Bytes v(n);
  uint32_t x = seed;
  for (auto& b : v) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  return v;
}

TEST(ByteSum, MatchesTheByteByByteSumAtEveryLengthAndAlignment) {
  const Bytes all(70000, 0xFF);  // all 255: the lanes' worst case
  const Bytes mixed = Data(70000);
  for (const Bytes* d : {&all, &mixed})
    for (size_t offset : {0, 1, 3, 7})
      for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 1023, 1024, 1025, 2047, 2048, 64000, 69990}) {
        uint32_t want = 0;
        for (size_t i = 0; i < n; ++i) want += (*d)[offset + i];
        EXPECT_EQ(ByteSum(d->data() + offset, n), want) << offset << " " << n;
      }
}

// FNV-1a of the cipher text of every length 1 to 300 (byte i of the plain
// text ((i * 7919) >> 3)), as the first implementations wrote them: the
// cipher text is part of the file format.
TEST(Cipher, OutputIsFixed) {
  const struct {
    int algorithm;
    uint64_t digest;
  } cases[] = {{1, 0xdca656666a6d4c0full}, {2, 0x586c6893b76901dbull}};
  for (const auto& c : cases) {
    auto cipher = CreateCipher(c.algorithm);
    ASSERT_TRUE(cipher->InitPassword("pw"));
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t n = 1; n <= 300; ++n) {
      Bytes b(n);
      for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7919) >> 3);
      const Bytes plain = b;
      cipher->Encrypt(b.data(), n);
      for (uint8_t x : b) h = (h ^ x) * 0x100000001b3ull;
      cipher->Decrypt(b.data(), n);
      ASSERT_EQ(b, plain) << c.algorithm << " " << n;
    }
    EXPECT_EQ(h, c.digest) << "algorithm " << c.algorithm;
  }
}

TEST(TextEncoding, PiecesOfAnySizeGiveTheTextOfTheWhole) {
  const Bytes data = Data(1000);
  const std::string whole = EncodeText(data.data(), data.size());
  for (size_t step : {1, 2, 59, 60, 61, 119, 400}) {
    TextEncoder encoder;
    std::string text;
    for (size_t at = 0; at < data.size(); at += step)
      encoder.Feed(data.data() + at, std::min(step, data.size() - at), text);
    encoder.Finish(text);
    EXPECT_EQ(text, whole) << step;

    // Decoding in pieces, with strangers and breaks inside groups too.
    const std::string odd = "\r\n" + whole.substr(0, 6) + "\n*" + whole.substr(6) + "\r\nQ";
    TextDecoder decoder;
    Bytes back;
    for (size_t at = 0; at < odd.size(); at += step)
      decoder.Feed(std::string_view(odd).substr(at, step), back);
    decoder.Finish(back);
    EXPECT_EQ(back, DecodeText(odd)) << step;
  }
}

class SinkForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    ASSERT_FALSE(scratch_.Layer().empty());
  }
  void TearDown() override { FileLayerTerm(); }
  // The layer's name and the system's name of a file of the scratch folder.
  std::string P(const char* n) const { return scratch_.Layer() + "\\" + n; }
  std::string S(const char* n) const { return scratch_.File(n); }
  static void Write(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static ByteSink Collect(Bytes& out) {
    return [&out](const uint8_t* p, size_t n) {
      out.insert(out.end(), p, p + n);
      return true;
    };
  }
  testing::ScratchDir scratch_;
};

TEST_F(SinkForms, GiveTheFileFormsBytes) {
  for (size_t n : {0, 1, 3, 4, 59, 64000, 64001, 150007}) {
    const Bytes plain = Data(n, static_cast<uint32_t>(n));
    Write(S("plain"), plain);
    for (int a : {0, 1, 2})
      for (int f : {0, 1}) {
        const std::string what = "size " + std::to_string(n) + " algorithm " + std::to_string(a) +
                                 " format " + std::to_string(f);
        ASSERT_EQ(CryptFile(P("plain").c_str(), P("file").c_str(), "pw", a, f), 0u) << what;
        Bytes sunk;
        ASSERT_EQ(CryptFileToSink(P("plain").c_str(), Collect(sunk), "pw", a, f), 0u) << what;
        EXPECT_EQ(sunk, Read(S("file"))) << what;
        Bytes back;
        ASSERT_EQ(UncryptFileToSink(P("file").c_str(), Collect(back), "pw", a, f), 0u) << what;
        EXPECT_EQ(back, plain) << what;
      }
  }
}

TEST_F(SinkForms, ErrorsAreThoseOfTheFileForms) {
  const Bytes plain = Data(1000);
  Write(S("plain"), plain);
  Bytes out;
  const ByteSink refuse = [](const uint8_t*, size_t) { return false; };
  // A sink that refuses is a write failure: of the cipher text, of the text
  // form, of the copy.
  EXPECT_EQ(CryptFileToSink(P("plain").c_str(), refuse, "pw", 1, 0), kErrWrite);
  EXPECT_EQ(CryptFileToSink(P("plain").c_str(), refuse, "pw", 2, 1), kErrEncode);
  EXPECT_EQ(CryptFileToSink(P("plain").c_str(), refuse, "pw", 0, 0), kErrCopy);
  EXPECT_EQ(CryptFileToSink(P("plain").c_str(), Collect(out), "", 1, 0), kErrEmptyPassword);
  EXPECT_EQ(CryptFileToSink(P("plain").c_str(), Collect(out), "pw", 3, 0), kErrNoAlgorithm);
  EXPECT_EQ(CryptFileToSink(P("none").c_str(), Collect(out), "pw", 1, 0), kErrOpen);
  EXPECT_EQ(UncryptFileToSink(P("none").c_str(), Collect(out), "pw", 1, 1), kErrDecode);
  // A wrong password is found at the end, after the bytes went out.
  ASSERT_EQ(CryptFile(P("plain").c_str(), P("file").c_str(), "right", 1, 1), 0u);
  out.clear();
  EXPECT_EQ(UncryptFileToSink(P("file").c_str(), Collect(out), "wrong", 1, 1), kErrBadPassword);
  EXPECT_EQ(out.size(), plain.size());
  EXPECT_EQ(UncryptFileToSink(P("file").c_str(), refuse, "right", 1, 1), kErrWrite);
  Write(S("file"), {1, 2, 3});
  EXPECT_EQ(UncryptFileToSink(P("file").c_str(), Collect(out), "pw", 2, 0), kSilentFailure);
}

}  // namespace
}  // namespace tvstd::crypt
