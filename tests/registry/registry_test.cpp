// Registry operations against the process's store: the system registry on
// Windows (under a test key created and removed here), the database elsewhere
// (a fresh file per run).
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "registry/path.h"
#include "support/scratch.h"

namespace tvstd::registry {
namespace {

const std::string kBase = "HKEY_CURRENT_USER\\Software\\TvstdRegistryTest";

class RegistryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
#ifndef _WIN32
    static std::string path = tvstd::testing::ProgramScratch().File("tvstd-registry-test.db");
    std::remove(path.c_str());
    ::setenv("TVSTD_REGISTRY", path.c_str(), 1);
#endif
  }
  void SetUp() override {
    DeleteKeyTree(DefaultStore(), kBase);
    ASSERT_TRUE(CreateKey(DefaultStore(), kBase));
  }
  void TearDown() override { DeleteKeyTree(DefaultStore(), kBase); }
  Store& store = DefaultStore();
};

// Text that does not start with a recognised root goes whole under ClassesRoot, and the lower-case
// hkey_local_machine shows that root names are matched with their letter case. A trailing
// backslash is dropped, and a root alone leaves an empty subpath.
TEST(RegistryPath, Split) {
  const struct {
    const char* text;
    Root root;
    const char* subpath;
  } cases[] = {
      {"Software\\Test", Root::ClassesRoot, "Software\\Test"},
      {"hkey_local_machine\\Software", Root::ClassesRoot, "hkey_local_machine\\Software"},
      {"HKEY_CURRENT_USER\\Software\\", Root::CurrentUser, "Software"},
      {"HKEY_CURRENT_USER\\Software", Root::CurrentUser, "Software"},
      {"HKEY_USERS", Root::Users, ""},
      {"HKEY_DYN_DATA\\x", Root::DynData, "x"},
  };
  for (const auto& c : cases) {
    RegistryPath p = SplitRegistryPath(c.text);
    EXPECT_EQ(p.root, c.root) << c.text;
    EXPECT_EQ(p.subpath, c.subpath) << c.text;
  }
}

TEST_F(RegistryTest, ValuesReadBackByType) {
  // Both numeric arrays encode 258 (0x0102): this one has its low byte first, 02 01 00 00, and the
  // big-endian one has it last, 00 00 01 02.
  const uint8_t dword[] = {0x02, 0x01, 0x00, 0x00};
  const uint8_t big[] = {0x00, 0x00, 0x01, 0x02};
  const uint8_t expand[] = {'a', 'b', 'c', 0};
  // Five bytes are stored but the text reads back as "hi", because a kRegSz value ends at its
  // first NUL.
  const uint8_t sz[] = {'h', 'i', 0, 'x', 0};
  ASSERT_TRUE(WriteValue(store, kBase, "d", kRegDword, dword, 4));
  ASSERT_TRUE(WriteValue(store, kBase, "b", kRegDwordBigEndian, big, 4));
  ASSERT_TRUE(WriteValue(store, kBase, "e", kRegExpandSz, expand, 4));
  ASSERT_TRUE(WriteValue(store, kBase, "s", kRegSz, sz, 5));

  ReadResult d = InterpretValue(ReadValue(store, kBase, "d"));
  EXPECT_TRUE(d.isLong);
  EXPECT_EQ(d.number, 258);
  EXPECT_EQ(InterpretValue(ReadValue(store, kBase, "b")).number, 258);
  ReadResult e = InterpretValue(ReadValue(store, kBase, "e"));
  // Expandable text keeps its terminator, so four bytes come back. The explicit length is needed
  // since a plain literal would stop at the NUL.
  EXPECT_EQ(e.text, std::string("abc\0", 4));
  EXPECT_EQ(InterpretValue(ReadValue(store, kBase, "s")).text, "hi");
  // Names compare without regard to letter case.
  EXPECT_TRUE(ReadValue(store, kBase, "D").ok);
  EXPECT_FALSE(ReadValue(store, kBase, "missing").ok);
  // A missing value also turns into empty text, so ok is what tells it from a value that is really
  // empty.
  EXPECT_EQ(InterpretValue(ReadValue(store, kBase, "missing")).text, "");
}

TEST_F(RegistryTest, ValuesByIndexInCreationOrder) {
  const uint8_t one[] = {'1', 0}, two[] = {'2', 0};
  // Created in name order: Windows gives creation order, Wine name order.
  ASSERT_TRUE(WriteValue(store, kBase, "aa", kRegSz, one, 2));
  ASSERT_TRUE(WriteValue(store, kBase, "zz", kRegSz, two, 2));
  // Named values count from 1 here, as index 0 stands for the default value. The key object's own
  // ValueName counts from 0.
  EXPECT_EQ(InterpretValue(ReadValueAt(store, kBase, 1)).text, "1");
  EXPECT_EQ(InterpretValue(ReadValueAt(store, kBase, 2)).text, "2");
  EXPECT_FALSE(ReadValueAt(store, kBase, 3).ok);
  // Index 0 is the default value: an opened key always answers.
  ValueRead def = ReadValueAt(store, kBase, 0);
  EXPECT_TRUE(def.ok);
  EXPECT_EQ(InterpretValue(def).text, "");
  EXPECT_TRUE(ValueExistsAt(store, kBase, 0));
  EXPECT_TRUE(ValueExistsAt(store, kBase, 2));
  EXPECT_FALSE(ValueExistsAt(store, kBase, 3));
  // Writing by index replaces the value under that name, in place.
  ASSERT_TRUE(WriteValueAt(store, kBase, 1, kRegSz, two, 2));
  // Index 1 still leads to "aa" after the write, so the value was neither renamed nor moved to the
  // end.
  EXPECT_EQ(InterpretValue(ReadValue(store, kBase, "aa")).text, "2");
  EXPECT_EQ(InterpretValue(ReadValueAt(store, kBase, 1)).text, "2");
  EXPECT_FALSE(WriteValueAt(store, kBase, 9, kRegSz, two, 2));
  // Writing never creates a key.
  EXPECT_FALSE(WriteValue(store, kBase + "\\nokey", "v", kRegSz, one, 2));
}

#ifndef _WIN32
// The names are written against alphabetical order, so a store that sorted them would give "aa"
// first and fail.
TEST_F(RegistryTest, StoreEnumeratesValuesInCreationOrder) {
  const uint8_t one[] = {'1', 0}, two[] = {'2', 0};
  ASSERT_TRUE(WriteValue(store, kBase, "zz", kRegSz, one, 2));
  ASSERT_TRUE(WriteValue(store, kBase, "aa", kRegSz, two, 2));
  ASSERT_TRUE(WriteValue(store, kBase, "ZZ", kRegSz, two, 2));  // same value, same place
  std::string name;
  auto key = store.Open(Root::CurrentUser, "Software\\TvstdRegistryTest", kQuery);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->ValueName(0, name));
  // Writing "ZZ" replaced the data but left the first spelling and position. The failing lookup at
  // index 2 shows that no third value was added.
  EXPECT_EQ(name, "zz");
  ASSERT_TRUE(key->ValueName(1, name));
  EXPECT_EQ(name, "aa");
  EXPECT_FALSE(key->ValueName(2, name));
}
#endif

TEST_F(RegistryTest, CreateWalkAndDeleteKeys) {
  EXPECT_FALSE(CreateKey(store, kBase));
  ASSERT_TRUE(CreateKey(store, kBase + "\\Beta"));
  ASSERT_TRUE(CreateKey(store, kBase + "\\alpha"));
  // Missing parents are made on the way: Gamma and Deep come into being with Deeper. That is why
  // creating "gamma" next fails, as key names also ignore letter case.
  ASSERT_TRUE(CreateKey(store, kBase + "\\Gamma\\Deep\\Deeper"));
  EXPECT_FALSE(CreateKey(store, kBase + "\\gamma"));

  // Subkeys come in name order without regard to case, not in creation order. Beta was made first,
  // and a plain byte comparison would also put "B" (0x42) before "a" (0x61), yet alpha leads.
  const std::string first = FirstSubKey(store, kBase);
  EXPECT_EQ(first, kBase + "\\alpha");
  // The walk has no cursor: the full path returned by one call is the input of the next, and an
  // empty string ends it.
  const std::string second = NextKey(store, first);
  EXPECT_EQ(second, kBase + "\\Beta");
  const std::string third = NextKey(store, second);
  EXPECT_EQ(third, kBase + "\\Gamma");
  EXPECT_EQ(NextKey(store, third), "");
  // A name that is not there gives the parent path with a backslash.
  EXPECT_EQ(NextKey(store, kBase + "\\nothere"), kBase + "\\");

  // Gamma still holds Deep\Deeper, so success here means the whole subtree went. Repeating the
  // call fails because nothing is left to delete.
  EXPECT_TRUE(DeleteKeyTree(store, kBase + "\\Gamma"));
  EXPECT_EQ(NextKey(store, second), "");
  EXPECT_FALSE(DeleteKeyTree(store, kBase + "\\Gamma"));
}

// A walk resumes where it was even when another walk ran in between, and a
// key added or deleted among the siblings since the last step is seen.
TEST_F(RegistryTest, WalksResumeAndSeeChangedSiblings) {
  auto name = [](const char* prefix, int i) {
    return std::string(prefix) + (i < 10 ? "0" : "") + std::to_string(i);
  };
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(CreateKey(store, kBase + "\\A\\" + name("k", i)));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(CreateKey(store, kBase + "\\B\\" + name("k", i)));
  std::string a = FirstSubKey(store, kBase + "\\A");
  for (int i = 1; i <= 5; ++i) a = NextKey(store, a);
  EXPECT_EQ(a, kBase + "\\A\\k05");
  int seen = 1;
  for (std::string b = FirstSubKey(store, kBase + "\\B"); !(b = NextKey(store, b)).empty();) ++seen;
  EXPECT_EQ(seen, 5);
  // The same name in the other parent is not where this walk stands.
  EXPECT_EQ(NextKey(store, kBase + "\\B\\k03"), kBase + "\\B\\k04");
  EXPECT_EQ(NextKey(store, a), kBase + "\\A\\k06");
  // Keys before the current one go, one comes right after it.
  ASSERT_TRUE(DeleteKeyTree(store, kBase + "\\A\\k00"));
  ASSERT_TRUE(DeleteKeyTree(store, kBase + "\\A\\k01"));
  ASSERT_TRUE(CreateKey(store, kBase + "\\A\\k065"));
  a = NextKey(store, kBase + "\\A\\k06");
  EXPECT_EQ(a, kBase + "\\A\\k065");
  EXPECT_EQ(NextKey(store, a), kBase + "\\A\\k07");
  // The next key deleted under the walk: the one after it follows.
  ASSERT_TRUE(DeleteKeyTree(store, kBase + "\\A\\k08"));
  EXPECT_EQ(NextKey(store, kBase + "\\A\\k07"), kBase + "\\A\\k09");
  // Names compare exactly: another letter case is no key of the walk.
  EXPECT_EQ(NextKey(store, kBase + "\\A\\K09"), kBase + "\\A\\");
  EXPECT_EQ(NextKey(store, kBase + "\\A\\k19"), "");
}

// The enumeration-by-index form of the step (the system registry's): right
// with a good hint, a stale one, one past the end, and for a name that is
// not there.
TEST(RegistryKey, StepByIndexFollowsItsHint) {
  class ListKey final : public Key {
   public:
    explicit ListKey(std::vector<std::string> names) : names_(std::move(names)) {}
    bool SubkeyName(uint32_t index, std::string& name) override {
      ++calls;
      if (index >= names_.size()) return false;
      name = names_[index];
      return true;
    }
    bool ValueName(uint32_t, std::string&) override { return false; }
    bool QueryValue(std::string_view, uint32_t&, uint32_t&, std::vector<uint8_t>*) override {
      return false;
    }
    bool SetValue(std::string_view, uint32_t, const uint8_t*, size_t) override { return false; }
    int calls = 0;

   private:
    std::vector<std::string> names_;
  };
  ListKey key({"a", "b", "c", "d"});
  struct Case {
    const char* name;
    uint32_t hint;
    Sibling result;
    const char* next;
    uint32_t hintAfter;
  } cases[] = {
      {"b", 1, Sibling::kNext, "c", 2},   {"b", 3, Sibling::kNext, "c", 2},
      {"b", 9, Sibling::kNext, "c", 2},   {"d", 3, Sibling::kLast, "", 3},
      {"x", 0, Sibling::kMissing, "", 0}, {"", 0, Sibling::kMissing, "", 0},
      {"B", 1, Sibling::kMissing, "", 1},
  };
  for (const Case& c : cases) {
    uint32_t hint = c.hint;
    std::string next;
    EXPECT_EQ(key.SubkeyAfter(c.name, hint, next), c.result) << c.name << " " << c.hint;
    EXPECT_EQ(next, c.next) << c.name;
    EXPECT_EQ(hint, c.hintAfter) << c.name;
  }
  // A right hint costs two enumerations, whatever the place.
  key.calls = 0;
  uint32_t hint = 2;
  std::string next;
  key.SubkeyAfter("c", hint, next);
  EXPECT_EQ(key.calls, 2);
}

TEST_F(RegistryTest, ExistAndDefaultValue) {
  // By name, an unset default value does not exist, although ValueExistsAt with index 0 answers
  // true for the same kind of key. Callers cannot swap one form for the other.
  EXPECT_FALSE(ValueExists(store, kBase, ""));
  const uint8_t v[] = {'x', 0};
  ASSERT_TRUE(WriteValue(store, kBase, "", kRegSz, v, 2));
  EXPECT_TRUE(ValueExists(store, kBase, ""));
  EXPECT_FALSE(ValueExists(store, kBase + "\\none", ""));
}

}  // namespace
}  // namespace tvstd::registry
