#include "util/phonetic.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/routines.h"
#include "support/call_frame.h"

namespace {

using tvstd::PhoneticCode;
using tvstd::testing::CallFrame;

TEST(Phonetic, Codes) {
  const struct {
    const char* word;
    const char* code;
  } cases[] = {
      {"Durand", "DURA"},      // final D after N, then nasal AN
      {"Philippe", "FILIP"},   // final E, PH, doubled letters
      {"Rousseau", "RUSO"},    // OU, EAU
      {"Ch\xE2teau", "KATO"},  // accented letter
      {"CHATEAU", "KATO"},
      {"Renaud", "RENO"},  // D two after A, AU
      {"Bernard", "BERNAR"},
      {"Bonnet", "BON"},      // final T after a vowel
      {"Lambert", "LABERT"},  // M before B sounds N, then nasal
      {"Mississippi", "MISISIPI"},
      {"Jacques", "JAK"},  // final S, QU, hard C
      {"Mayer", "ME"},     // final R after E, Y, AI
      {"Lemaire", "LEMER"},
      {"C\xE9"
       "cile",
       "SESIL"},           // soft C
      {"Rosa", "ROZA"},    // S between vowels
      {"Rose", "ROS"},     // the final E goes before the S rule
      {"Dupont", "DUPO"},  // nasal ON
      {"Faure", "FOR"},
      {"Boiteux", "BOATE"},  // final X after U, OI, EU
      {"Leroux", "LERU"},    // final X after U, OU
      {"Hugo", "UGO"},
      {"Lopez", "LOP"},  // final Z after E, then the final E
      {"Trop", "TRO"},   // final P after O
      {"  Durand  ", "DURA"},
      {"jean-pierre", "JEA-PIER"},
      {"", ""},
      {"   ", ""},
      {"S", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneticCode(c.word), c.code) << c.word;
}

TEST(Phonetic, OnlyTheFirst32000CharactersCount) {
  std::string text(tvstd::kPhoneticMaxInput, 'A');
  EXPECT_EQ(PhoneticCode(text + "B"), "A");
  EXPECT_EQ(PhoneticCode(text.substr(1) + "B"), "AB");
}

TEST(Phonetic, RoutineWritesTheCodeInPlace) {
  const struct {
    std::string bytes;
    uint16_t size;
    uint32_t capacity;
    const char* code;
  } cases[] = {
      {"Mississippi", 11, 255, "MISISIPI"},
      {"Mississippi", 11, 2, "MI"},
      {std::string("Durand\0", 7), 7, 255, "DURA"},  // counted terminator
      {"Durandxyz", 6, 255, "DURA"},                 // the size bounds the text
      {"", 0, 255, ""},
  };
  for (const auto& c : cases) {
    CallFrame f(0, TV_R_STRING, c.capacity);
    f.Bytes(c.bytes, c.size);
    ASSERT_EQ(f.Call(DIVERS_bPhonetique), 1);
    EXPECT_EQ(f.ResultType(), TV_R_STRING);
    EXPECT_EQ(f.String(), c.code);
    EXPECT_TRUE(f.Terminated());
  }
  CallFrame bad(1, TV_R_STRING);
  bad.Bytes("x");
  EXPECT_EQ(bad.Call(DIVERS_bPhonetique), 0);
}

}  // namespace
