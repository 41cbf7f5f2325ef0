// The encryption routines through a call context: text lengths from the size
// array, the recorded error and its message, the result buffer's limit.
#include <gtest/gtest.h>

#include <string>

#include "frame/hooks.h"
#include "frame/routines.h"
#include "support/call_frame.h"

namespace tvstd::crypt {
namespace {

using tvstd::testing::CallFrame;

// Each call builds its own CallFrame, while inst_ lives through the whole test. LastError can
// therefore ask about a failure that happened in an earlier Run.
class CryptRoutines : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CRYPT_bInitModule(&inst_), 1); }
  void TearDown() override { CRYPT_FinModule(&inst_); }

  // Crypte or Décrypte with algorithm and format; the text's size counts its
  // terminator, as the host gives it.
  std::string Run(TvRoutine routine, const std::string& text, const std::string& password,
                  int algorithm, int format) {
    CallFrame f(inst_, 2, TV_R_STRING, 1000);
    // Overload 2 takes text, password, algorithm and format in this order.
    f.StrZ(text).StrZ(password).Int(algorithm).Int(format);
    EXPECT_EQ(f.Call(routine), 1);
    return f.String();
  }
  std::string LastError(uint16_t language = 0) {
    // The language is set before the call because the message is produced during it; the tests
    // below read the English texts with 1.
    inst_.language = language;
    CallFrame f(inst_, 0, TV_R_STRING);
    EXPECT_EQ(f.Call(&CRYPT_bCrypteMsgErreur), 1);
    return f.String();
  }

  TvInstanceRecord inst_{};
};

TEST_F(CryptRoutines, TextsWithAnyByteRoundTrip) {
  // The length 6 keeps the embedded zero byte and leaves out the literal's terminator, which StrZ
  // supplies.
  const std::string text("a\0b\xFF\r\n", 6);
  for (int algorithm : {0, 1, 2}) {
    for (int format : {0, 1}) {
      const std::string coded = Run(&CRYPT_bCrypte, text, "secret", algorithm, format);
      EXPECT_EQ(Run(&CRYPT_bDecrypte, coded, "secret", algorithm, format), text)
          << algorithm << "/" << format;
    }
  }
  // Algorithm 0 needs no password, so an empty one is accepted and no error is recorded.
  EXPECT_EQ(Run(&CRYPT_bCrypte, "abc", "", 0, 1), "YWJj");
  EXPECT_EQ(LastError(), "");
}

TEST_F(CryptRoutines, FailuresGiveAnEmptyTextAndKeepTheirMessage) {
  // Run still expects a return of 1 here: an encryption failure shows in the empty text and the
  // recorded message, not in the routine's return value.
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
    // Algorithm 0 in text form makes the result length depend on the encoding alone: two groups of
    // three bytes give 8 characters, and the terminator needs a ninth place.
    f.StrZ("abcdef").StrZ("").Int(0).Int(1);
    const int rc = f.Call(&CRYPT_bCrypte);
    if (capacity == 8) {
      // Unlike an encryption failure, a result that does not fit makes the routine itself return 0
      // and set an error id on the call.
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(f.ErrorId(), 112u);
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(f.String(), "YWJjZGVm");
    }
  }
}

}  // namespace
}  // namespace tvstd::crypt
