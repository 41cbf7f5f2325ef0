// The registry routines through a call context: the data forms RegistreEcrit
// writes, the results and success variable of RegistreLit, RegistreExiste.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/routines.h"
#include "registry/registry.h"
#include "support/call_frame.h"
#include "support/scratch.h"

namespace tvstd::registry {
namespace {

using tvstd::testing::CallFrame;

const std::string kKey = "HKEY_CURRENT_USER\\Software\\TvstdRegistryRoutines";

class RegistryRoutines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifndef _WIN32
    static std::string path = tvstd::testing::ProgramScratch().File("tvstd-registry-routines.db");
    std::remove(path.c_str());
    ::setenv("TVSTD_REGISTRY", path.c_str(), 1);
#endif
  }
  void SetUp() override {
    DeleteKeyTree(DefaultStore(), kKey);
    ASSERT_TRUE(CreateKey(DefaultStore(), kKey));
  }
  void TearDown() override { DeleteKeyTree(DefaultStore(), kKey); }

  static bool Written(CallFrame& f) {
    EXPECT_EQ(f.Call(&REG_bRegistreEcrit), 1);
    return f.Short() == 1;
  }
};

TEST_F(RegistryRoutines, EveryDataFormReadsBack) {
  // Names in alphabetical order: enumeration order is creation order here and
  // name order on some systems.
  {
    CallFrame f(0, TV_R_BOOL);
    f.Str(kKey).Str("a").StrZ("hi");
    EXPECT_TRUE(Written(f));
  }
  {
    CallFrame f(1, TV_R_BOOL);
    f.Str(kKey).Str("b").Int(258);
    EXPECT_TRUE(Written(f));
  }
  {
    CallFrame f(3, TV_R_BOOL);
    f.Str(kKey).Str("c").Money("1.5");
    EXPECT_TRUE(Written(f));
  }
  const char block[] = {'x', '\0', 'y'};
  {
    CallFrame f(4, TV_R_BOOL);
    f.Str(kKey).Str("d").Handle(reinterpret_cast<tv_addr_t>(block)).Int(3);
    EXPECT_TRUE(Written(f));
  }
  // By index: the second value takes a new number.
  {
    CallFrame f(6, TV_R_BOOL);
    f.Str(kKey).Int(2).Int(-7);
    EXPECT_TRUE(Written(f));
  }
  // An index past the last value names nothing: no value is added.
  {
    CallFrame f(6, TV_R_BOOL);
    f.Str(kKey).Int(9).Int(1);
    EXPECT_FALSE(Written(f));
  }

  CallFrame a(0, TV_R_ANY);
  a.Str(kKey).Str("a");
  ASSERT_EQ(a.Call(&REG_bRegistreLit), 1);
  EXPECT_EQ(a.ResultType(), TV_R_STRING);
  EXPECT_EQ(a.String(), "hi");

  CallFrame b(2, TV_R_ANY);
  b.Str(kKey).Int(2);
  ASSERT_EQ(b.Call(&REG_bRegistreLit), 1);
  EXPECT_EQ(b.ResultType(), TV_R_LONG);
  EXPECT_EQ(b.Long(), -7);

  CallFrame c(0, TV_R_ANY);
  c.Str(kKey).Str("c");
  ASSERT_EQ(c.Call(&REG_bRegistreLit), 1);
  EXPECT_EQ(c.ResultLength(), 10u);

  CallFrame d(2, TV_R_ANY);
  d.Str(kKey).Int(4);
  ASSERT_EQ(d.Call(&REG_bRegistreLit), 1);
  EXPECT_EQ(d.String(), std::string(block, 3));

  CallFrame none(2, TV_R_ANY);
  none.Str(kKey).Int(5);
  ASSERT_EQ(none.Call(&REG_bRegistreLit), 1);
  EXPECT_EQ(none.String(), "");
}

TEST_F(RegistryRoutines, SuccessVariableIsSetAndMarked) {
  {
    CallFrame f(0, TV_R_BOOL);
    f.Str(kKey).Str("v").StrZ("text");
    ASSERT_TRUE(Written(f));
  }
  const struct {
    int overload;
    tvstd::testing::Arg value;
    int32_t success;
    const char* text;
  } cases[] = {
      {1, std::string("v"), 1, "text"},
      {1, std::string("missing"), 0, ""},
      {3, 1, 1, "text"},
      {3, 2, 0, ""},
      // The default value of a key that opens always reads, as an empty text.
      {3, 0, 1, ""},
  };
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_ANY);
    f.Str(kKey).Args({c.value}).Int(5);
    ASSERT_EQ(f.Call(&REG_bRegistreLit), 1);
    EXPECT_EQ(f.String(), c.text) << c.overload;
    EXPECT_EQ(f.IntArg(3), c.success) << c.overload;
    EXPECT_EQ(f.Flag(3), TV_FLAG_OUTPUT) << c.overload;
  }
  CallFrame missingKey(3, TV_R_ANY);
  missingKey.Str(kKey + "\\nope").Int(0).Int(5);
  ASSERT_EQ(missingKey.Call(&REG_bRegistreLit), 1);
  EXPECT_EQ(missingKey.IntArg(3), 0);
}

TEST_F(RegistryRoutines, ExistAndOverloadIndexes) {
  {
    CallFrame f(0, TV_R_BOOL);
    f.Str(kKey).Str("v").StrZ("text");
    ASSERT_TRUE(Written(f));
  }
  const struct {
    int overload;
    std::string path;
    tvstd::testing::Arg value;
    int16_t exists;
  } cases[] = {
      {0, kKey, 0, 0},  // no default value
      {1, kKey, std::string("v"), 1},
      {1, kKey, std::string("w"), 0},
      {2, kKey, 0, 1},
      {2, kKey, 1, 1},
      {2, kKey, 2, 0},
      {2, kKey + "\\nope", 0, 0},
  };
  for (const auto& c : cases) {
    CallFrame f(c.overload, TV_R_BOOL);
    f.Str(c.path);
    if (c.overload > 0) f.Args({c.value});
    ASSERT_EQ(f.Call(&REG_bRegistreExiste), 1);
    EXPECT_EQ(f.Short(), c.exists) << c.overload << " " << c.path;
  }
  const struct {
    TvRoutine routine;
    int overload;
  } unknown[] = {{&REG_bRegistreLit, 4},         {&REG_bRegistreEcrit, 10},
                 {&REG_bRegistreExiste, 3},      {&REG_bRegistrePremiereSousCle, 2},
                 {&REG_bRegistreCleSuivante, 1}, {&REG_bRegistreCreeCle, 1}};
  for (const auto& u : unknown) {
    CallFrame f(u.overload, TV_R_ANY);
    f.Str(kKey).Str("v").Int(0);
    EXPECT_EQ(f.Call(u.routine), 0);
    EXPECT_FALSE(f.HasResult());
  }
}

#ifndef _WIN32
// Run against the test database only: on a system registry a failure here
// would empty a real root.
TEST_F(RegistryRoutines, DeletingARootLeavesItsKeys) {
  ASSERT_TRUE(CreateKey(DefaultStore(), kKey + "\\child"));
  for (const char* root : {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\", "HKEY_CURRENT_USER\\\\\\"}) {
    CallFrame f(0, TV_R_BOOL);
    f.Str(root);
    ASSERT_EQ(f.Call(&REG_bRegistreSupprimeCle), 1);
    EXPECT_EQ(f.Short(), 0) << root;
    EXPECT_EQ(FirstSubKey(DefaultStore(), kKey), kKey + "\\child") << root;
  }
  // A key below a root still goes with everything under it.
  CallFrame f(0, TV_R_BOOL);
  f.Str(kKey);
  ASSERT_EQ(f.Call(&REG_bRegistreSupprimeCle), 1);
  EXPECT_EQ(f.Short(), 1);
  EXPECT_FALSE(ValueExistsAt(DefaultStore(), kKey, 0));
}
#endif

}  // namespace
}  // namespace tvstd::registry
