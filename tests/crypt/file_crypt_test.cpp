// Encrypted files: the sum header, pieces of 64,000 bytes, the text form, and
// the detection of a wrong password.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crypt/errors.h"
#include "crypt/file_crypt.h"
#include "fileio/fileio.h"

namespace tvstd::crypt {
namespace {

// Holds the file layer from SetUp to TearDown and removes the files whose names were requested
// through Path.
class FileCrypt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileLayerInit());
    dir_ = ::testing::TempDir();
  }
  void TearDown() override {
    for (const auto& f : files_) std::remove(f.c_str());
    FileLayerTerm();
  }
  // Registers the name for removal whether or not the file is ever created. The copy returned
  // stays valid when files_ grows. A name asked for twice is listed twice, and the second removal
  // simply fails.
  std::string Path(const std::string& name) {
    files_.push_back(dir_ + "tvstd-crypt-" + name);
    return files_.back();
  }
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A fixed pattern that depends on the index alone: byte 0 is 0, and byte 1 is 7919 >> 3 = 989,
  // cut to 221.
  static std::vector<uint8_t> Data(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7919) >> 3);
    return v;
  }

  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(FileCrypt, RoundTripsEveryAlgorithmAndFormat) {
  // 64001 bytes spill one byte into a second piece; 0 leaves no data to encrypt.
  for (size_t size : {size_t{0}, size_t{1}, size_t{64001}}) {
    const auto plain = Data(size);
    const std::string src = Path("src"), enc = Path("enc"), dec = Path("dec");
    Write(src, plain);
    for (int a : {0, 1, 2})
      for (int f : {0, 1}) {
        ASSERT_EQ(CryptFile(src.c_str(), enc.c_str(), "pw", a, f), 0u) << a << f << size;
        ASSERT_EQ(UncryptFile(enc.c_str(), dec.c_str(), "pw", a, f), 0u) << a << f << size;
        EXPECT_EQ(Read(dec), plain) << "algorithm " << a << " format " << f << " size " << size;
      }
  }
}

TEST_F(FileCrypt, LayoutOfTheBinaryForm) {
  const std::string src = Path("src"), enc = Path("enc");
  Write(src, {});
  ASSERT_EQ(CryptFile(src.c_str(), enc.c_str(), "pw", 2, 0), 0u);
  EXPECT_EQ(Read(enc), std::vector<uint8_t>(4, 0));  // an empty file is a zero sum
  Write(src, {1, 2, 250});
  ASSERT_EQ(CryptFile(src.c_str(), enc.c_str(), "pw", 1, 0), 0u);
  const auto bytes = Read(enc);
  // Four bytes of sum and three of data. The sum is taken over the plain bytes and stored
  // unencrypted with its low byte first: 1 + 2 + 250 = 253, then 0.
  ASSERT_EQ(bytes.size(), 7u);
  EXPECT_EQ(bytes[0], 253);
  EXPECT_EQ(bytes[1], 0);
}

TEST_F(FileCrypt, PiecesRestartTheChaining) {
  // The byte after the first 64,000 is encrypted alone: as a 1-byte buffer.
  auto plain = Data(64001);
  const std::string src = Path("src"), enc = Path("enc"), one = Path("one"),
                    oneEnc = Path("oneEnc");
  Write(src, plain);
  Write(one, {plain.back()});
  ASSERT_EQ(CryptFile(src.c_str(), enc.c_str(), "pw", 2, 0), 0u);
  ASSERT_EQ(CryptFile(one.c_str(), oneEnc.c_str(), "pw", 2, 0), 0u);
  // Algorithm and password are the same in both calls, so the last bytes match only if the second
  // piece ignores what came before it.
  EXPECT_EQ(Read(enc).back(), Read(oneEnc).back());
}

TEST_F(FileCrypt, WrongPasswordIsDetectedAndKeepsTheBytes) {
  const auto plain = Data(1000);
  const std::string src = Path("src"), enc = Path("enc"), dec = Path("dec");
  Write(src, plain);
  for (int a : {1, 2}) {
    ASSERT_EQ(CryptFile(src.c_str(), enc.c_str(), "right", a, 0), 0u);
    EXPECT_EQ(UncryptFile(enc.c_str(), dec.c_str(), "wrong", a, 0), kErrBadPassword);
    // The output is still written in full, without the header. Its content is of no use under the
    // wrong key, so the size alone is compared.
    EXPECT_EQ(Read(dec).size(), plain.size());
  }
}

TEST_F(FileCrypt, Errors) {
  const std::string src = Path("src"), enc = Path("enc"), shortFile = Path("short");
  Write(src, Data(10));
  Write(shortFile, {1, 2, 3});
  // 0, 1 and 2 are the known algorithms, so 3 is the first unknown number.
  EXPECT_EQ(CryptFile(src.c_str(), enc.c_str(), "pw", 3, 0), kErrNoAlgorithm);
  EXPECT_EQ(CryptFile(src.c_str(), enc.c_str(), "", 1, 0), kErrEmptyPassword);
  EXPECT_EQ(CryptFile((dir_ + "no-such-file").c_str(), enc.c_str(), "pw", 1, 0), kErrOpen);
  // Three bytes cannot hold the four-byte sum.
  EXPECT_EQ(UncryptFile(shortFile.c_str(), enc.c_str(), "pw", 1, 0), kSilentFailure);
}

}  // namespace
}  // namespace tvstd::crypt
