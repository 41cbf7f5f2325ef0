// Rules of the archive operations checked against their documented order and
// results.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/module.h"
#include "frame/context.h"
#include "frame/hooks.h"
#include "frame/routines.h"
#include "fs_util.h"
#include "support/call_frame.h"

using namespace tvstd;
using namespace tvstd::archive;
using namespace archive_test;

namespace {

class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override { FileLayerInit(); }
  void TearDown() override { FileLayerTerm(); }

  ScratchDir dir;
};

// Renaming by name looks the name up first: an absent name is 1 even where the
// archive could not be changed; by position, and for a present name, the
// archive's kind and mode decide first.
TEST_F(ReviewTest, RenameByNameLooksTheNameUpFirst) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  {
    ArchiveTable t;
    ASSERT_EQ(t.Create("w", dir("t.arc")), kOk);
    ASSERT_EQ(t.Get("w")->AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
    ASSERT_EQ(t.Get("w")->Split(dir("p.arc"), kMinPartSize, {}, false, 0), kOk);
  }
  ArchiveTable t;
  ASSERT_EQ(t.Open("r", dir("t.arc"), kOpenRead), kOk);
  ASSERT_EQ(t.Open("m", dir("p.arc"), kOpenRead), kOk);
  ASSERT_TRUE(t.Get("m")->multiPart());
  struct Case {
    const char* archive;
    EntryRef ref;
    int code;
  } cases[] = {
      {"r", EntryRef::Name("missing"), kNotFound}, {"r", EntryRef::Name("A.TXT"), kReadOnly},
      {"r", EntryRef::Index(9), kReadOnly},        {"m", EntryRef::Name("missing"), kNotFound},
      {"m", EntryRef::Name("a.txt"), kMultiOnly},  {"m", EntryRef::Index(9), kMultiOnly},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.Get(c.archive)->Rename(c.ref, "b.txt"), c.code)
        << c.archive << " " << (c.ref.byIndex ? std::to_string(c.ref.index) : c.ref.name);
  }
  EXPECT_EQ(t.Get("r")->List(), "a.txt\r\n");
}

// Adding a directory checks the path first: a missing one is 1 on any
// archive; an existing one on an archive that cannot take it is 10 or 11,
// and neither archive file is touched.
TEST_F(ReviewTest, AddDirectoryChecksThePathFirst) {
  WriteFile(dir("a.txt"), {'a', 'b', 'c'});
  const std::string tree = dir.Make("tree");
  WriteFile(tree + "f.txt", {'f'});
  {
    ArchiveTable t;
    ASSERT_EQ(t.Create("w", dir("t.arc")), kOk);
    ASSERT_EQ(t.Get("w")->AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
    ASSERT_EQ(t.Get("w")->Split(dir("p.arc"), kMinPartSize, {}, false, 0), kOk);
  }
  const Bytes single = ReadFile(dir("t.arc"));
  const Bytes first = ReadFile(dir("p.arc"));
  ArchiveTable t;
  ASSERT_EQ(t.Open("r", dir("t.arc"), kOpenRead), kOk);
  ASSERT_EQ(t.Open("m", dir("p.arc"), kOpenRead), kOk);
  struct Case {
    const char* archive;
    std::string directory;
    int code;
  } cases[] = {
      {"r", dir("missing"), kNotFound},
      {"m", dir("missing\\"), kNotFound},
      {"r", tree, kReadOnly},
      {"m", tree, kMultiOnly},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.Get(c.archive)->AddDirectory(c.directory, true, kPathNone, {}), c.code)
        << c.archive << " " << c.directory;
  t.Close("r");
  t.Close("m");
  EXPECT_EQ(ReadFile(dir("t.arc")), single);
  EXPECT_EQ(ReadFile(dir("p.arc")), first);
}

// Through the routine: the absent name comes back as the integer 1, not as
// the raised read-only error.
TEST_F(ReviewTest, ChangePathOfAnAbsentNameIsCodeOne) {
  WriteFile(dir("a.txt"), {'a'});
  TvInstanceRecord inst{};
  ASSERT_TRUE(ArchiveModuleCreate(&inst));
  ArchiveTable* table = ArchiveTableOf(&inst);
  ASSERT_EQ(table->Create("w", dir("t.arc")), kOk);
  ASSERT_EQ(table->Get("w")->AddFile(dir("a.txt"), kPathNone, {}, true), kOk);
  ASSERT_EQ(table->Close("w"), kOk);
  ASSERT_EQ(table->Open("z", dir("t.arc"), kOpenRead), kOk);
  auto call = [&](const std::string& entry, uint32_t* errorId) {
    tvstd::testing::CallFrame f(1, TV_R_LONG);
    f.Str("z").Str(entry).Str("b.txt");
    TvCallContext* ctx = f.Context();
    inst.language = CtxInstance(ctx)->language;
    ctx->instance = reinterpret_cast<tv_addr_t>(&inst);
    const int ok = ZIP_bzipChangeChemin(ctx);
    *errorId = f.ErrorId();
    return ok ? f.Long() : -1;
  };
  uint32_t errorId = 0;
  EXPECT_EQ(call("missing", &errorId), 1);
  EXPECT_EQ(errorId, 0u);
  EXPECT_EQ(call("a.txt", &errorId), -1);
  EXPECT_EQ(errorId, 102u);
  ArchiveModuleRelease(&inst);
}

}  // namespace
