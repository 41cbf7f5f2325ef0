// The call context: result setters and their acceptance rule, string results,
// output marking, in-place argument conversion, and error reporting.
#include "frame/context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/routines.h"
#include "support/values.h"

using namespace tvstd;

namespace {

using tvstd::testing::Addr;
using tvstd::testing::Val;

// A context with a result buffer of a given capacity, prefilled with 0xCC.
struct Call {
  // The 16 bytes beyond the capacity stay 0xCC unless a setter writes too far, and 0xDEAD marks a
  // length that was never set. The context holds the address of this object's own buffer, so a
  // copied Call would still point at the buffer of the original.
  explicit Call(uint8_t declared, uint32_t capacity = 64) : buffer(capacity + 16, '\xCC') {
    ctx.resultType = declared;
    ctx.resultBuffer = Addr(buffer.data());
    ctx.resultCapacity = capacity;
    ctx.resultLength = 0xDEAD;
  }
  TvCallContext ctx{};
  std::vector<char> buffer;
};

// Runs each setter against each declared type. A setter succeeds when the declared type is its own
// or one of 9 and 10, which take anything; type 0 is refused by all of them.
TEST(Setters, AcceptOnlyTheirTypeOrAny) {
  const uint8_t money[10] = {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0, 0};  // 1.0
  struct Setter {
    const char* name;
    uint8_t type;
    std::function<int(TvCallContext*)> set;
    // Expected memory image, low byte first: 0x01020304 is stored as 4, 3, 2, 1.
    std::vector<unsigned char> bytes;
  };
  std::vector<Setter> setters = {
      {"Short", 1, [](TvCallContext* c) { return CtxSetShort(c, -2); }, {0xFE, 0xFF}},
      {"Long", 2, [](TvCallContext* c) { return CtxSetLong(c, 0x01020304); }, {4, 3, 2, 1}},
      {"Bool", 3, [](TvCallContext* c) { return CtxSetBool(c, 1); }, {1, 0}},
      {"Real",
       4,
       [](TvCallContext* c) { return CtxSetReal(c, 1.0); },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"Handle", 5, [](TvCallContext* c) { return CtxSetHandle(c, 0x7F); }, {}},
      {"String", 6, [](TvCallContext* c) { return CtxSetString(c, "abc"); }, {'a', 'b', 'c', 0}},
      {"Currency", 8, [&](TvCallContext* c) { return CtxSetCurrency(c, money); },
       std::vector<unsigned char>(money, money + 10)},
  };
  // Index 4 is the Handle row. Its width follows tv_addr_t, so the image is built here: 0x7F in
  // the lowest byte, zeros above. Moving rows in the table means moving this index and the lengths
  // below.
  setters[4].bytes.assign(sizeof(tv_addr_t), 0);
  setters[4].bytes[0] = 0x7F;
  // In the order of the table. The string counts 3 although four bytes are stored, because the NUL
  // is not part of the length.
  const uint32_t lengths[] = {2, 4, 2, 8, sizeof(tv_addr_t), 3, 10};

  for (size_t s = 0; s < setters.size(); ++s) {
    for (uint8_t declared : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}) {
      SCOPED_TRACE(std::string(setters[s].name) + " on declared " + std::to_string(declared));
      Call call(declared);
      const bool accepted = declared == setters[s].type || declared == 9 || declared == 10;
      EXPECT_EQ(setters[s].set(&call.ctx), accepted ? 1 : 0);
      if (accepted) {
        // For declared types 9 and 10 this shows that the open type is replaced by the concrete
        // one the setter stored.
        EXPECT_EQ(Val(call.ctx.resultType), setters[s].type);
        EXPECT_EQ(Val(call.ctx.resultLength), lengths[s]);
        EXPECT_EQ(std::memcmp(call.buffer.data(), setters[s].bytes.data(), setters[s].bytes.size()),
                  0);
      } else {
        // Refused: nothing stored, the declared type and the length kept.
        EXPECT_EQ(Val(call.ctx.resultType), declared);
        EXPECT_EQ(Val(call.ctx.resultLength), 0xDEADu);
        for (char c : call.buffer) ASSERT_EQ(c, '\xCC');
      }
    }
  }
}

TEST(Setters, StringLengthsAndCapacity) {
  struct Row {
    const char* text;
    // -1 takes the text up to its NUL; a value of 0 or more takes that many characters.
    int32_t length;
    uint32_t capacity;
    const char* stored;
  } rows[] = {
      {"abcdef", -1, 64, "abcdef"},
      {"abcdef", 3, 64, "abc"},
      {"abcdef", -1, 4, "abcd"},  // cut at the capacity, NUL after it
      {"abcdef", 6, 0, ""},
      {nullptr, -1, 64, ""},  // a missing text stores the empty string
      {nullptr, 5, 64, ""},
  };
  for (const Row& r : rows) {
    Call call(6, r.capacity);
    EXPECT_EQ(CtxSetString(&call.ctx, r.text, r.length), 1);
    EXPECT_STREQ(call.buffer.data(), r.stored);
    // The length tells what was stored, not what was asked for: "abcdef" at capacity 4 reports 4.
    EXPECT_EQ(Val(call.ctx.resultLength), std::strlen(r.stored));
    // The capacity excludes the terminator. At capacity 4 the NUL may go to index 4, and index 5
    // must still be 0xCC; at capacity 0 the NUL takes index 0.
    EXPECT_EQ(call.buffer[r.capacity + 1], '\xCC') << "wrote past the terminator";
  }
}

TEST(Setters, StringWrittenInPlace) {
  Call call(2, 32);
  // The caller writes the text straight into the result memory and then announces its length; the
  // second call is what turns it into a result.
  ResultBuffer rb = CtxResultBuffer(&call.ctx);
  EXPECT_EQ(rb.data, call.buffer.data());
  EXPECT_EQ(rb.capacity, 32u);
  std::strcpy(rb.data, "built");
  // No acceptance test: a long result becomes a string.
  EXPECT_EQ(CtxSetStringLength(&call.ctx, 5), 1);
  EXPECT_EQ(Val(call.ctx.resultType), 6);
  EXPECT_EQ(Val(call.ctx.resultLength), 5u);
}

TEST(MarkOutput, RefusesOutOfRangeAndConstants) {
  // Four slots for three arguments: index 0 has a slot of its own and the arguments follow from 1,
  // as in the Parity test below. So 0 to argCount is the valid range.
  uint8_t flags[4] = {0, 'C', 0, 0};
  TvCallContext ctx{};
  ctx.argCount = 3;
  ctx.argFlags = Addr(flags);
  struct Row {
    int i, result;
    uint8_t flag;
  } rows[] = {{-1, 0, 0}, {0, 1, 'O'}, {1, 0, 'C'}, {2, 1, 'O'}, {3, 1, 'O'}, {4, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(CtxMarkOutput(&ctx, r.i), r.result) << r.i;
    // For -1 and 4 there is no slot to look at, and the flag in those rows is a filler.
    if (r.i >= 0 && r.i <= 3) {
      EXPECT_EQ(flags[r.i], r.flag) << r.i;
    }
  }
}

// One value of a given runtime type in a 16-byte argument buffer.
struct Arg {
  // Bytes behind the value are 0x5A, not zero, so a conversion that reads more than the type's
  // width gives a wrong number. An int8_t of -5 has size 1 and fifteen filler bytes.
  template <typename T>
  Arg(uint8_t t, T v) : type(t), size(sizeof v) {
    std::memset(bytes, 0x5A, sizeof bytes);
    std::memcpy(bytes, &v, sizeof v);
  }
  // A string literal fits the template equally well, and the non-template constructor wins such a
  // tie, so the characters are stored and not their pointer. The size includes the NUL: "12abc"
  // has size 6. Texts may have at most 15 characters.
  Arg(uint8_t t, const char* s) : type(t), size(static_cast<uint16_t>(std::strlen(s) + 1)) {
    std::memset(bytes, 0, sizeof bytes);
    std::strcpy(bytes, s);
  }
  // Conversion happens in place, so the buffer needs room for the target: a one-byte char grows to
  // an eight-byte real.
  char bytes[16];
  uint8_t type;
  uint16_t size;
};

// Fractions are cut toward zero (-2.7 gives -2, where rounding down would give -3). Text is read
// up to the first character that does not fit the number, after leading spaces; "abc" gives 0 and
// still counts as converted.
TEST(ConvertArgument, ToLong) {
  struct Row {
    Arg arg;
    int32_t expected;
  } rows[] = {
      {Arg(TV_T_CHAR, int8_t{-5}), -5},
      {Arg(TV_T_BYTE, uint8_t{250}), 250},
      {Arg(TV_T_SHORT, int16_t{-300}), -300},
      {Arg(TV_T_USHORT, uint16_t{65000}), 65000},
      {Arg(TV_T_LONG, int32_t{-7}), -7},
      {Arg(TV_T_ULONG, uint32_t{0xFFFFFFFF}), -1},  // bits kept
      {Arg(TV_T_FLOAT, -2.7f), -2},
      {Arg(TV_T_REAL, 2.9), 2},
      {Arg(TV_T_STRING, "12abc"), 12},
      {Arg(TV_T_STRING, "  -40 francs"), -40},
      {Arg(TV_T_STRING, "abc"), 0},
  };
  // The reference is not const because value, type and size are all overwritten in the table row
  // itself.
  for (Row& r : rows) {
    SCOPED_TRACE("type " + std::to_string(r.arg.type));
    EXPECT_EQ(CtxConvertArgument(TV_T_LONG, r.arg.bytes, &r.arg.type, &r.arg.size), 1);
    int32_t v;
    // The bytes carry no alignment promise for an int32_t, so they are copied out rather than read
    // through a cast pointer.
    std::memcpy(&v, r.arg.bytes, 4);
    EXPECT_EQ(v, r.expected);
    EXPECT_EQ(Val(r.arg.type), TV_T_LONG);
    EXPECT_EQ(r.arg.size, 4);
  }
}

TEST(ConvertArgument, ToReal) {
  struct Row {
    Arg arg;
    double expected;
  } rows[] = {
      {Arg(TV_T_CHAR, int8_t{-5}), -5.0},
      {Arg(TV_T_BYTE, uint8_t{250}), 250.0},
      {Arg(TV_T_SHORT, int16_t{-300}), -300.0},
      {Arg(TV_T_USHORT, uint16_t{65000}), 65000.0},
      {Arg(TV_T_LONG, int32_t{-7}), -7.0},
      {Arg(TV_T_ULONG, uint32_t{0xFFFFFFFF}), 4294967295.0},  // the unsigned value
      {Arg(TV_T_FLOAT, -2.5f), -2.5},
      {Arg(TV_T_REAL, 2.9), 2.9},
      {Arg(TV_T_STRING, "3.25 m"), 3.25},
  };
  for (Row& r : rows) {
    SCOPED_TRACE("type " + std::to_string(r.arg.type));
    EXPECT_EQ(CtxConvertArgument(TV_T_REAL, r.arg.bytes, &r.arg.type, &r.arg.size), 1);
    double v;
    std::memcpy(&v, r.arg.bytes, 8);
    // Exact comparison holds because no row needs rounding: -2.5 and 3.25 are exact in binary, and
    // 2.9 is already a double. A float of -2.7 would differ from the double -2.7 after widening.
    EXPECT_EQ(v, r.expected);
    EXPECT_EQ(Val(r.arg.type), TV_T_REAL);
    EXPECT_EQ(r.arg.size, 8);
  }
}

TEST(ConvertArgument, RefusedFormsStayUntouched) {
  for (uint8_t type : {8, 11, 12, 13, 14, 16}) {
    for (int target : {TV_T_LONG, TV_T_REAL}) {
      Arg a(type, int32_t{42});
      // The snapshot covers the whole 16 bytes, so a refusal that still touched the filler behind
      // the four-byte 42 would be caught.
      const Arg before = a;
      EXPECT_EQ(CtxConvertArgument(target, a.bytes, &a.type, &a.size), 0) << int(type);
      EXPECT_EQ(Val(a.type), type);
      EXPECT_EQ(a.size, before.size);
      EXPECT_EQ(std::memcmp(a.bytes, before.bytes, sizeof a.bytes), 0);
    }
  }
}

TEST(ReportError, ClassesKindsAndTexts) {
  struct Row {
    int id;
    uint16_t language;
    const char* argument;
    // Message 1 is reported as kind 1, the others here as kind 2. idWritten differs from id for 50
    // alone: there the argument is the complete text and the record carries 113. For 84 the
    // argument is inserted into the message.
    uint16_t kind;
    uint32_t idWritten;
    const char* text;
  } rows[] = {
      {1, 0, nullptr, 1, 1, "Date invalide"},
      {84, 1, "CLIENTS", 2, 84,
       "Memory zone CLIENTS has not been created (use the function 'MemCreate')."},
      {50, 0, "the whole message", 2, 113, "the whole message"},
      {79, 0, nullptr, 2, 79, "param\xE8tre n\xE9gatif"},
      {112, 1, nullptr, 2, 112, "String too long"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("id " + std::to_string(r.id));
    TvInstanceRecord inst{};
    // The language comes from the instance record reached through the context, not from a
    // parameter: 0 selects the French texts here and 1 the English ones. Accented letters are
    // single bytes, as in \xE8.
    inst.language = r.language;
    TvCallContext ctx{};
    ctx.instance = Addr(&inst);
    EXPECT_EQ(r.argument ? ReportError(&ctx, r.id, r.argument) : ReportError(&ctx, r.id), 0);
    EXPECT_EQ(Val(ctx.error.kind), Val(r.kind));
    EXPECT_EQ(Val(ctx.error.itemCount), 1);
    EXPECT_EQ(Val(ctx.error.messageId), r.idWritten);
    // Must stop the test on failure, since the address is followed right below; the same goes for
    // the text.
    ASSERT_NE(Val(ctx.error.items), 0u);
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<const void*>(ctx.error.items), sizeof item);
    EXPECT_EQ(Val(item.language), Val(r.language));
    ASSERT_NE(Val(item.text), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(item.text), r.text);
    if (r.id != 50) {
      EXPECT_EQ(Val(ctx.lastMessageId), static_cast<uint32_t>(r.id));
    }
    // Release comes last, after the item and its text have been read out of the record.
    EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE_RECORD, 0, Addr(&ctx.error)), 1);
  }
}

TEST(ReportError, IdZeroIsNoError) {
  TvInstanceRecord inst{};
  TvCallContext ctx{};
  ctx.instance = Addr(&inst);
  // Returns 1 where a real error returns 0, and leaves the record empty, so there is nothing to
  // release.
  EXPECT_EQ(ReportError(&ctx, 0), 1);
  EXPECT_EQ(Val(ctx.error.items), 0u);
  EXPECT_EQ(Val(ctx.error.kind), 0);
  EXPECT_EQ(Val(ctx.lastMessageId), 0u);
}

// The worked example: EstPair / EstImpair through a host-shaped context.
TEST(Parity, EstPairAndEstImpair) {
  // The negative and extreme rows matter: -3 % 2 is -1 in C++, so a test for a remainder of 1
  // would miss odd negative numbers.
  struct Row {
    int32_t x;
    int16_t even;
  } rows[] = {{-4, 1}, {-3, 0}, {0, 1}, {7, 0}, {INT32_MIN, 1}, {INT32_MAX, 0}};
  for (const Row& r : rows) {
    for (bool odd : {false, true}) {
      // Sixteen bytes, as in Arg above; the value sits in the first four and the rest is zero.
      int32_t value[4] = {r.x};
      // Index 0 of the parallel arrays is not an argument; the single argument is at index 1 in
      // values, types and sizes.
      tv_addr_t args[2] = {0, Addr(value)};
      uint8_t types[2] = {0, TV_T_LONG};
      uint16_t sizes[2] = {0, 4};
      Call call(TV_R_BOOL);
      call.ctx.argCount = 1;
      call.ctx.argValues = Addr(args);
      call.ctx.argTypes = Addr(types);
      call.ctx.argSizes = Addr(sizes);
      EXPECT_EQ(odd ? NUM_bEstImpair(&call.ctx) : NUM_bEstPair(&call.ctx), 1);
      int16_t result;
      std::memcpy(&result, call.buffer.data(), 2);
      // The two routines are complements: for 7, even is 0 and odd must be 1 - 0 = 1.
      EXPECT_EQ(result, odd ? 1 - r.even : r.even) << r.x << (odd ? " odd" : " even");
      EXPECT_EQ(Val(call.ctx.resultType), TV_R_BOOL);
      EXPECT_EQ(Val(call.ctx.resultLength), 2u);

      // The zeroed context selected overload 0 so far. An unknown number makes the routine return
      // 0, its failure result.
      call.ctx.overload = 1;  // no such overload
      EXPECT_EQ(odd ? NUM_bEstImpair(&call.ctx) : NUM_bEstPair(&call.ctx), 0);
    }
  }
}

}  // namespace
