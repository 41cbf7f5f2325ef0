// Two tvstd processes adding to one archive at the same moment: one of them
// may find the archive in use and say so, but a writer that reports success
// has its entry in the archive, byte for byte, and the other's survives it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "child_process.h"
#include "support/data_gen.h"
#include "tool_support.h"

namespace {

using namespace tvstd::tooltest;

constexpr int kBusy = 5;  // the tool's exit status for an archive in use

std::string Random(size_t n, uint32_t seed) {
  const auto b = tvstd::testing::GenerateData(n, seed, 0.3);
  return std::string(b.begin(), b.end());
}

class ConcurrentWriters : public ToolFixture {
 protected:
  // Names and bytes of every entry, as the engine extracts them below out/.
  std::vector<std::pair<std::string, std::string>> Contents(const std::string& archive) {
    std::vector<std::pair<std::string, std::string>> found;
    tvstd::archive::ArchiveTable table;
    if (table.Open("z", archive, tvstd::archive::kOpenRead) != tvstd::archive::kOk) return found;
    tvstd::archive::Archive& a = *table.Get("z");
    for (size_t i = 0; i < a.entries().size(); ++i) {
      const std::string name = a.entries()[i].name;
      std::string bytes = "(does not extract)";
      if (a.Extract(tvstd::archive::EntryRef::Index(static_cast<int32_t>(i + 1)),
                    tvstd::archive::Destination::Directory(P("out") + "/"), {},
                    {}) == tvstd::archive::kOk)
        bytes = ReadFile(F("out/" + name));
      found.emplace_back(name, bytes);
    }
    return found;
  }
};

TEST_F(ConcurrentWriters, NeverBothSucceedUnlessBothEntriesAreIn) {
  const std::string a = Random(1500000, 1), b = Random(1500000, 2);
  WriteFile(F("a.bin"), a);
  WriteFile(F("b.bin"), b);
  WriteFile(F("seed.txt"), "first entry\n");
  struct Round {
    bool wait;
    int rounds;
  };
  int both = 0, busy = 0;
  for (const Round& kind : {Round{false, 40}, Round{true, 4}}) {
    for (int round = 0; round < kind.rounds; ++round) {
      std::error_code ec;
      fs::remove(F("z.arc"), ec);
      fs::remove_all(F("out"), ec);
      fs::create_directories(F("out"));
      ASSERT_EQ(Run({"zip", "create", "-q", "--paths", "none", P("z.arc"), P("seed.txt")}).code, 0);
      std::vector<std::string> extra;
      if (kind.wait) extra = {"--wait", "120"};
      auto args = [&](const std::string& file) {
        std::vector<std::string> v = {"zip", "add", "-q", "--paths", "none"};
        v.insert(v.end(), extra.begin(), extra.end());
        v.push_back(P("z.arc"));
        v.push_back(P(file));
        return v;
      };
      Process first(args("a.bin"), P("a.log"));
      Process second(args("b.bin"), P("b.log"));
      const int ca = first.Wait();
      const int cb = second.Wait();
      const std::string what = "round " + std::to_string(round) + (kind.wait ? " (--wait)" : "") +
                               ": exit " + std::to_string(ca) + " and " + std::to_string(cb) +
                               "\n" + ReadFile(F("a.log")) + ReadFile(F("b.log"));
      // Either it worked or the archive was in use; nothing else.
      ASSERT_TRUE(ca == 0 || (ca == kBusy && !kind.wait)) << what;
      ASSERT_TRUE(cb == 0 || (cb == kBusy && !kind.wait)) << what;
      if (ca == kBusy || cb == kBusy) {
        ++busy;
        EXPECT_NE((ReadFile(F(ca == kBusy ? "a.log" : "b.log"))).find("in use by another program"),
                  std::string::npos)
            << what;
      }
      if (ca == 0 && cb == 0) ++both;

      const auto found = Contents(P("z.arc"));
      std::vector<std::pair<std::string, std::string>> expected = {{"seed.txt", "first entry\n"}};
      // The entries of the winners, in the order they went in.
      auto has = [&](const std::string& n) {
        for (const auto& [name, bytes] : found)
          if (name == n) return true;
        return false;
      };
      for (const auto& [name, bytes] : found) {
        if (name == "seed.txt") continue;
        if (name == "a.bin" && ca == 0) expected.emplace_back(name, a);
        if (name == "b.bin" && cb == 0) expected.emplace_back(name, b);
      }
      EXPECT_EQ(found, expected) << what;
      EXPECT_FALSE(fs::exists(F("z.arc-journal"))) << what;
      EXPECT_TRUE(ca != 0 || has("a.bin")) << what;
      EXPECT_TRUE(cb != 0 || has("b.bin")) << what;
    }
  }
  std::printf(
      "concurrent adds: %d rounds with both writers through (one after the other), %d "
      "with one refused as busy\n",
      both, busy);
}

// An archive held open by another program: every command says so with its
// own exit status, after waiting as long as --wait says, and writes nothing.
TEST_F(ConcurrentWriters, AnArchiveInUseIsReportedAsSuch) {
  WriteFile(F("seed.txt"), "first entry\n");
  ASSERT_EQ(Run({"zip", "create", "-q", "--paths", "none", P("z.arc"), P("seed.txt")}).code, 0);
  const std::string before = ReadFile(F("z.arc"));
  tvstd::archive::ArchiveTable holder;
  ASSERT_EQ(holder.Open("h", P("z.arc"), tvstd::archive::kOpenWrite), tvstd::archive::kOk);
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"zip", "add", "-q", P("z.arc"), P("seed.txt")},
                                             {"zip", "list", P("z.arc")},
                                             {"zip", "delete", P("z.arc"), "seed.txt"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.code, kBusy) << args[1] << ": " << r.err;
    EXPECT_NE(r.err.find("in use by another program"), std::string::npos) << r.err;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const Result r = Run({"zip", "list", "--wait", "1", P("z.arc")});
  EXPECT_EQ(r.code, kBusy) << r.err;
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  holder.Close("h");
  EXPECT_TRUE(ReadFile(F("z.arc")) == before);
  EXPECT_EQ(Run({"zip", "list", "--wait", "1", P("z.arc")}).code, 0);
}

}  // namespace
