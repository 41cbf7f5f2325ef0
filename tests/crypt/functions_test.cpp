// The encryption routines through a call context: text lengths from the size
// array, the recorded error and its message, the result buffer's limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "crypt/cipher.h"
#include "fileio/fileio.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd::crypt {
namespace {

using tvstd::testing::CallFrame;

// Each test drives the routines through a CallFrame built on the fixture's inst_, which is
// initialised before the test and finished after it. Run and LastError build a new frame for each
// call but share that record, so an error recorded by one call can be read by a later one. The
// text tests check results against literals or a round trip; the file test rebuilds the expected
// bytes with ByteCipher.
class CryptRoutines : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CRYPT_bInitModule(&inst_), 1); }
  void TearDown() override { CRYPT_FinModule(&inst_); }

  // Crypte or Décrypte with algorithm and format; the text's size counts its
  // terminator, as the host gives it.
  std::string Run(TvRoutine routine, const std::string& text, const std::string& password,
                  int algorithm, int format) {
    CallFrame f(inst_, 2, TV_R_STRING, 1000);
    f.StrZ(text).StrZ(password).Int(algorithm).Int(format);
    // The call must return 1 even when the encryption is refused: such a failure shows only as an
    // empty text, so failing cases can go through Run too.
    EXPECT_EQ(f.Call(routine), 1);
    return f.String();
  }
  // The language stays set in inst_ for the calls that follow.
  std::string LastError(uint16_t language = 0) {
    inst_.language = language;
    CallFrame f(inst_, 0, TV_R_STRING);
    EXPECT_EQ(f.Call(&CRYPT_bCrypteMsgErreur), 1);
    return f.String();
  }

  TvInstanceRecord inst_{};
};

TEST_F(CryptRoutines, TextsWithAnyByteRoundTrip) {
  // The explicit length 6 keeps the zero byte; without it the string would end after "a".
  const std::string text("a\0b\xFF\r\n", 6);
  for (int algorithm : {0, 1, 2}) {
    for (int format : {0, 1}) {
      const std::string coded = Run(&CRYPT_bCrypte, text, "secret", algorithm, format);
      EXPECT_EQ(Run(&CRYPT_bDecrypte, coded, "secret", algorithm, format), text)
          << algorithm << "/" << format;
    }
  }
  // Algorithm 0 accepts an empty password, while algorithm 2 refuses one. The 3 bytes become 4
  // characters.
  EXPECT_EQ(Run(&CRYPT_bCrypte, "abc", "", 0, 1), "YWJj");
  EXPECT_EQ(LastError(), "");
}

TEST_F(CryptRoutines, FailuresGiveAnEmptyTextAndKeepTheirMessage) {
  EXPECT_EQ(Run(&CRYPT_bCrypte, "abc", "pw", 3, 1), "");
  EXPECT_EQ(LastError(1), "This crypting algorithme does not exist.");
  EXPECT_EQ(Run(&CRYPT_bDecrypte, "YWJj", "", 2, 1), "");
  EXPECT_EQ(LastError(1), "Empty passwords are forbidden.");
  // A later success leaves the id recorded.
  EXPECT_EQ(Run(&CRYPT_bCrypte, "abc", "pw", 0, 1), "YWJj");
  EXPECT_EQ(LastError(1), "Empty passwords are forbidden.");
}

TEST_F(CryptRoutines, ResultMustBeShorterThanTheBuffer) {
  // 6 bytes give 8 characters: a capacity of 8 is too small, 9 is enough.
  for (uint32_t capacity : {8u, 9u}) {
    CallFrame f(inst_, 2, TV_R_STRING, capacity);
    f.StrZ("abcdef").StrZ("").Int(0).Int(1);
    const int rc = f.Call(&CRYPT_bCrypte);
    if (capacity == 8) {
      // Unlike a refused password or algorithm, a result that does not fit makes the call itself
      // return 0.
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(f.ErrorId(), 112u);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(f.String(), "YWJjZGVm");
    }
  }
}

TEST_F(CryptRoutines, FileFunctionsDefaultToTheByteCipherInBinary) {
  ASSERT_TRUE(FileLayerInit());
  const std::string dir = ::testing::TempDir();
  const std::string plain = dir + "tvstd-crypt-routines.txt",
                    coded = dir + "tvstd-crypt-routines.enc",
                    back = dir + "tvstd-crypt-routines.out";
  const std::string content = "Bonjour\r\n";
  // The temporary stream closes at the end of this statement, so the content is in the file before
  // a routine opens it.
  std::ofstream(plain, std::ios::binary) << content;
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  auto call = [&](TvRoutine routine, const std::string& from, const std::string& to,
                  const std::string& password) {
    CallFrame f(inst_, 0, TV_R_BOOL);
    f.Str(from).Str(to).StrZ(password);
    // Call returns 1 whether or not the file operation worked; its outcome is the boolean read by
    // Short.
    EXPECT_EQ(f.Call(routine), 1);
    return f.Short();
  };

  ASSERT_EQ(call(&CRYPT_bfCrypte, plain, coded, "pw"), 1);
  std::string expected = content;
  ByteCipher cipher;
  ASSERT_TRUE(cipher.InitPassword("pw"));
  cipher.Encrypt(reinterpret_cast<uint8_t*>(expected.data()), expected.size());
  uint32_t sum = 0;
  // Going through unsigned char keeps bytes above 127 from being added as negative numbers where
  // char is signed.
  for (unsigned char ch : content) sum += ch;
  // The sum of the plain bytes is stored low byte first: "Bonjour\r\n" sums to 758, or 0x2F6,
  // giving F6 02 00 00.
  const std::string head{static_cast<char>(sum), static_cast<char>(sum >> 8),
                         static_cast<char>(sum >> 16), static_cast<char>(sum >> 24)};
  // The four sum bytes stand unencrypted before the cipher text.
  EXPECT_EQ(read(coded), head + expected);
  ASSERT_EQ(call(&CRYPT_bfDecrypte, coded, back, "pw"), 1);
  EXPECT_EQ(read(back), content);

  EXPECT_EQ(call(&CRYPT_bfDecrypte, coded, back, "other"), 0);
  EXPECT_EQ(LastError(1), "Impossible to uncrypt file. Corrupted file or incorrect password.");
  EXPECT_EQ(call(&CRYPT_bfCrypte, plain, coded, ""), 0);
  EXPECT_EQ(LastError(1), "Empty passwords are forbidden.");
  for (const std::string& f : {plain, coded, back}) std::remove(f.c_str());
  FileLayerTerm();
}

}  // namespace
}  // namespace tvstd::crypt
