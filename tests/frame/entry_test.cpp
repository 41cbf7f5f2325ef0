// The life-cycle entry: refused commands, texts, the description record, record
// release and the command 8 answer, version, language and message file, raw
// strings and sibling names, and an instance made while memory runs short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "frame/heap.h"
#include "frame/hooks.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/tables.h"
#include "support/values.h"
#include "tvstd/abi.h"

namespace {
// Read by the replaced operator below. The replacement serves the whole program, so a test raises
// this around a single call and lowers it before anything else runs.
bool gRefuseNothrowNew = false;
}  // namespace

// Lets a test make every non-throwing allocation fail; otherwise the usual one.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gRefuseNothrowNew) return nullptr;
  // Going through the ordinary form keeps the memory releasable by the ordinary delete. The catch
  // is needed because this form is noexcept: a bad_alloc leaving it would end the program instead
  // of giving null.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using tvstd::testing::Addr;
using tvstd::testing::Val;

// Holds one live instance for the length of a scope: the create command fills record_, the release
// command takes it back. Both checks are EXPECT, since a fatal ASSERT returns from its function
// and cannot be used in a constructor or destructor.
class Instance {
 public:
  Instance() { EXPECT_EQ(DLL_bCommande(TV_CMD_CREATE, 0x1234, Addr(&record_)), 1); }
  ~Instance() { EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE, record_, 0), 1); }
  TvInstanceRecord* get() const { return reinterpret_cast<TvInstanceRecord*>(record_); }
  tv_addr_t addr() const { return record_; }

 private:
  // The create command writes the record's address here, so it stays 0 if nothing was made.
  tv_addr_t record_ = 0;
};

TEST(Entry, UnsupportedCommandsAnswerZero) {
  // A recognisable filling: a refused command must answer 0 and also leave the caller's slot
  // alone.
  uint32_t slot = 0xAAAAAAAA;
  for (int command : {0, 11, 13, 14, 15, 16, 18, -1, 1000}) {
    EXPECT_EQ(DLL_bCommande(static_cast<int16_t>(command), 0, Addr(&slot)), 0) << command;
    EXPECT_EQ(slot, 0xAAAAAAAAu) << command;
  }
}

TEST(Entry, NameDescriptionAndHelpTexts) {
  struct Row {
    int command;
    tv_addr_t language;
    const char* text;
  } rows[] = {
      {TV_CMD_NAME, 0, "Standard"},
      {TV_CMD_NAME, 1, "Standard"},
      {TV_CMD_DESCRIPTION, 0, "Fonctions standard du T-Langage."},
      {TV_CMD_DESCRIPTION, 1, "Functions"},
      {TV_CMD_HELPFILE, 0, "tvlang.hlp"},
      {TV_CMD_HELPFILE, 1, "tvlang.hlp"},
  };
  // The language travels in the second parameter. Only the description differs between 0 and 1.
  for (const Row& r : rows) {
    tv_addr_t slot = 0;
    EXPECT_EQ(DLL_bCommande(static_cast<int16_t>(r.command), r.language, Addr(&slot)), 1);
    // Fatal, because the next check reads the text at this address.
    ASSERT_NE(slot, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot), r.text)
        << "command " << r.command << " language " << r.language;
  }
}

TEST(Entry, VersionIsFive) {
  uint32_t version = 0;
  EXPECT_EQ(DLL_bCommande(TV_CMD_VERSION, 0, Addr(&version)), 1);
  EXPECT_EQ(version, 5u);
}

TEST(Entry, DescribeWritesItsFieldsOnlyAndKeepsTheHostModule) {
  TvHostDescription d;
  // The filling makes any stray write visible. hostModule is set before the snapshot is taken, so
  // the comparison below also proves that the command reads this field without changing it.
  std::memset(&d, 0xAB, sizeof d);
  d.hostModule = 0x5150;
  TvHostDescription before = d;
  EXPECT_EQ(DLL_bCommande(TV_CMD_DESCRIBE, 0, Addr(&d)), 1);

  EXPECT_EQ(Val(d.functionCount), 180);
  EXPECT_EQ(Val(d.constantCount), 116);
  EXPECT_EQ(Val(d.functionTable), Addr(tvstd::kFunctionTable));
  EXPECT_EQ(Val(d.constantTable), Addr(tvstd::kConstantTable));
  EXPECT_EQ(Val(d.traceKind), 8);
  const char name[] = "c:\\TRACESTD.TXT";
  EXPECT_EQ(std::memcmp(d.traceFile, name, sizeof name - 1), 0);
  // The name takes 15 characters; the rest of the field must be zeroed, not just ended by one
  // zero.
  for (size_t k = sizeof name - 1; k < sizeof d.traceFile; ++k) EXPECT_EQ(d.traceFile[k], 0);
  EXPECT_EQ(Val(d.traceTerminator), 0);
  EXPECT_EQ(tvstd::HostModuleHandle(), 0x5150u);

  // Every other byte is as the host left it.
  const auto* a = reinterpret_cast<const unsigned char*>(&d);
  const auto* b = reinterpret_cast<const unsigned char*>(&before);
  // The byte ranges the command may write. The 21 bytes from traceFile on take in the terminator
  // as well.
  struct Span {
    size_t from, size;
  } written[] = {
      {offsetof(TvHostDescription, functionCount), 2},
      {offsetof(TvHostDescription, functionTable), sizeof(tv_addr_t)},
      {offsetof(TvHostDescription, constantCount), 2},
      {offsetof(TvHostDescription, constantTable), sizeof(tv_addr_t)},
      {offsetof(TvHostDescription, traceKind), 2},
      {offsetof(TvHostDescription, traceFile), 21},
  };
  for (size_t k = 0; k < sizeof d; ++k) {
    bool inside = false;
    // The end is exclusive: a span from 4 of size 2 covers bytes 4 and 5, not 6.
    for (const Span& s : written) inside = inside || (k >= s.from && k < s.from + s.size);
    if (!inside) {
      EXPECT_EQ(a[k], b[k]) << "byte " << k;
    }
  }
}

TEST(Entry, CreateAndRelease) {
  tv_addr_t slot = 0;
  ASSERT_EQ(DLL_bCommande(TV_CMD_CREATE, 0x4321, Addr(&slot)), 1);
  ASSERT_NE(slot, 0u);
  auto* inst = reinterpret_cast<TvInstanceRecord*>(slot);
  // The create command's second parameter is kept as the host instance, while the other fields
  // checked here start out empty. These checks are not fatal, so the release below still runs when
  // one fails.
  EXPECT_EQ(Val(inst->hostInstance), 0x4321u);
  EXPECT_EQ(Val(inst->language), 0);
  EXPECT_EQ(inst->messageFile[0], '\0');
  EXPECT_EQ(Val(inst->hostWord), 0u);
  EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE, slot, 0), 1);
}

TEST(Entry, LanguageAndMessageFile) {
  Instance inst;
  // One command serves two purposes: its second parameter is either a language number, as here, or
  // the address of a message file path.
  EXPECT_EQ(DLL_bCommande(TV_CMD_LANGUAGE, 1, inst.addr()), 1);
  EXPECT_EQ(Val(inst.get()->language), 1);

  // A path keeps the language.
  const char path[] = "C:\\MSG\\TVSTD.MSG";
  EXPECT_EQ(DLL_bCommande(TV_CMD_LANGUAGE, Addr(path), inst.addr()), 1);
  EXPECT_STREQ(inst.get()->messageFile, path);
  EXPECT_EQ(Val(inst.get()->language), 1);

  // Here 0 is language 0, not a missing path.
  EXPECT_EQ(DLL_bCommande(TV_CMD_LANGUAGE, 0, inst.addr()), 1);
  EXPECT_EQ(Val(inst.get()->language), 0);

  // At most 259 characters, always terminated.
  std::string longPath(300, 'p');
  EXPECT_EQ(DLL_bCommande(TV_CMD_LANGUAGE, Addr(longPath.c_str()), inst.addr()), 1);
  EXPECT_EQ(std::strlen(inst.get()->messageFile), 259u);
}

TEST(Entry, ReleaseRecordOfAnEmptyRecordZeroesIt) {
  // Kind 2 and message 77 but no items: the record must be cleared even when there is nothing to
  // free.
  TvErrorRecord r{2, 0, 77, 0};
  EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE_RECORD, 0, Addr(&r)), 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
  for (size_t k = 0; k < sizeof r; ++k) EXPECT_EQ(bytes[k], 0) << k;
}

TEST(Entry, ReleaseRecordFreesAReportedError) {
  Instance inst;
  TvCallContext ctx{};
  ctx.instance = inst.addr();
  // ReportError answers 0, the value a failing routine returns, and leaves its items in the
  // context's error record.
  EXPECT_EQ(tvstd::ReportError(&ctx, 14, "A.TXT"), 0);
  ASSERT_NE(Val(ctx.error.items), 0u);
  EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE_RECORD, 0, Addr(&ctx.error)), 1);
  EXPECT_EQ(Val(ctx.error.items), 0u);
  EXPECT_EQ(Val(ctx.error.kind), 0);
  EXPECT_EQ(Val(ctx.error.messageId), 0u);
}

TEST(Entry, AnswerAndRelease) {
  const unsigned char expected[11] = {0, 0, 0, 0, 3, 2, 0, 1, 0, 0, 0};
  struct Row {
    tv_addr_t a;
    int result;
    bool answered;
  } rows[] = {{1, 1, true}, {0, 1, false}, {2, 0, false}};
  // For 1 the command answers and succeeds, for 0 it succeeds without an answer, and for 2 it
  // returns 0. The items are released in all three cases, so each row needs a new error.
  for (const Row& row : rows) {
    unsigned char answer[12];
    std::memset(answer, 0xEE, sizeof answer);
    Instance inst;
    TvCallContext ctx{};
    ctx.instance = inst.addr();
    tvstd::ReportError(&ctx, 1);
    // The release record: the error record's shape, the answer address third.
    TvReleaseRecord r{};
    r.kind = ctx.error.kind;
    r.itemCount = ctx.error.itemCount;
    r.answer = Addr(answer);
    // The items now belong to r. The context's own record is not released as well, which would
    // free them twice.
    r.items = ctx.error.items;
    EXPECT_EQ(DLL_bCommande(TV_CMD_ANSWER_RELEASE, row.a, Addr(&r)), row.result) << row.a;
    if (row.answered) {
      EXPECT_EQ(std::memcmp(answer, expected, 11), 0);
    } else {
      for (int k = 0; k < 11; ++k) EXPECT_EQ(answer[k], 0xEE) << row.a;
    }
    EXPECT_EQ(answer[11], 0xEE);  // nothing beyond the 11 bytes
    EXPECT_EQ(Val(r.items), 0u) << "released for a = " << row.a;
    EXPECT_EQ(Val(r.kind), 0);
  }
}

TEST(Entry, RawStrings) {
  struct Row {
    uint16_t id, language, capacity;
    int outcome;
    const char* text;
  } rows[] = {
      {1, 0, 64, 1, "Date invalide"},
      {1, 1, 64, 1, "Invalid Date"},
      {35, 0, 64, 1,
       "D\xE9"
       "cembre"},
      {70, 0, 64, 0, ""},  // no message has this id
  };
  for (const Row& r : rows) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    TvStringRequest req{r.id, r.language, r.capacity, 0, Addr(buffer), 7};
    // The command itself returns 1 even for the unknown id 70; only the outcome field tells
    // whether a text was found.
    EXPECT_EQ(DLL_bCommande(TV_CMD_RAW_STRING, 0, Addr(&req)), 1);
    EXPECT_EQ(Val(req.outcome), Val(r.outcome)) << r.id;
    if (r.outcome) {
      EXPECT_STREQ(buffer, r.text);
    }
  }
  // A short buffer is never overrun.
  char small[16];
  std::memset(small, 'x', sizeof small);
  // A capacity of 5 leaves room for 4 characters and the terminator, far less than "Date invalide"
  // needs. The buffer is really 16 bytes long, so a write past the capacity shows up in bytes 5 to
  // 15.
  TvStringRequest req{1, 0, 5, 0, Addr(small), 0};
  EXPECT_EQ(DLL_bCommande(TV_CMD_RAW_STRING, 0, Addr(&req)), 1);
  EXPECT_LT(std::strlen(small), 5u);
  for (int k = 5; k < 16; ++k) EXPECT_EQ(small[k], 'x');
}

TEST(Entry, SiblingNames) {
  // A zero address selects the built-in names. Numbers outside them give an empty string, not
  // null.
  EXPECT_EQ(DLL_bCommande(TV_CMD_SIBLINGS, 0, 0), 1);
  EXPECT_STREQ(tvstd::SiblingFileName(6), "TV551FIC.DLL");
  EXPECT_STREQ(tvstd::SiblingFileName(10), "TV553STD.DLL");
  EXPECT_STREQ(tvstd::SiblingFileName(18), "");
  EXPECT_STREQ(tvstd::SiblingFileName(-1), "");

  // A host table answers below its count and nothing above.
  TvSiblingEntry entries[2] = {};
  std::strcpy(entries[0].fileName, "HOST0.DLL");
  std::strcpy(entries[1].fileName, "HOST1.DLL");
  TvSiblingTable table{Addr(entries), 2, 0, 0};
  EXPECT_EQ(DLL_bCommande(TV_CMD_SIBLINGS, Addr(&table), 0), 1);
  EXPECT_STREQ(tvstd::SiblingFileName(1), "HOST1.DLL");
  EXPECT_STREQ(tvstd::SiblingFileName(2), "");
  // Number 10 had a built-in name above: a host table replaces those names entirely, with no
  // falling back.
  EXPECT_STREQ(tvstd::SiblingFileName(10), "");
  // The choice of table outlasts the test, while table and entries are locals, so the built-in
  // names are put back.
  DLL_bCommande(TV_CMD_SIBLINGS, 0, 0);
}

// An instance comes to life even when its table of open archives cannot be
// made: the archive functions then refuse their calls.
TEST(InstanceCreation, ArchiveTableOutOfMemoryStillGivesAnInstance) {
  tv_addr_t slot = 0;
  gRefuseNothrowNew = true;
  int created = DLL_bCommande(TV_CMD_CREATE, 0, reinterpret_cast<tv_addr_t>(&slot));
  // Lowered before the first assertion, since a failing ASSERT would leave the test with the flag
  // still raised.
  gRefuseNothrowNew = false;
  ASSERT_EQ(created, 1);
  ASSERT_NE(slot, 0u);
  auto* inst = reinterpret_cast<TvInstanceRecord*>(slot);
  const tv_addr_t table = inst->archiveTable;  // packed: compared through a copy
  EXPECT_EQ(table, 0u);

  const char* name = "a";
  const char* path = "x.zip";
  // Arguments count from 1, so element 0 of each array is a filler and argCount is 2. The string
  // sizes include the terminator: 2 for "a", 6 for "x.zip".
  tv_addr_t values[3] = {0, reinterpret_cast<tv_addr_t>(name), reinterpret_cast<tv_addr_t>(path)};
  uint8_t types[3] = {0, TV_T_STRING, TV_T_STRING};
  uint16_t sizes[3] = {0, 2, 6};
  uint8_t flags[3] = {};
  char result[16] = {};
  TvCallContext ctx{};
  ctx.argCount = 2;
  ctx.argValues = reinterpret_cast<tv_addr_t>(values);
  ctx.argTypes = reinterpret_cast<tv_addr_t>(types);
  ctx.argSizes = reinterpret_cast<tv_addr_t>(sizes);
  ctx.argFlags = reinterpret_cast<tv_addr_t>(flags);
  ctx.resultType = TV_R_LONG;
  ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result);
  ctx.instance = slot;
  // With no table to enter the archive in, the call answers 0. The release that follows must also
  // cope with the zero table address.
  EXPECT_EQ(ZIP_bzipCree(&ctx), 0);
  EXPECT_EQ(DLL_bCommande(TV_CMD_RELEASE, slot, 0), 1);
}

}  // namespace
