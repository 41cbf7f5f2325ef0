// tvstd killed outright (kill -9, TerminateProcess) at moments spread over an
// add and a delete of large files: the archive then opens as it was before
// the command or as the command left it, and every entry extracts to its
// original bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "child_process.h"
#include "support/data_gen.h"
#include "tool_support.h"

namespace {

using namespace tvstd::tooltest;
using Entries = std::vector<std::pair<std::string, std::string>>;  // name, bytes

class KilledWriter : public ToolFixture {
 protected:
  // Every entry with its extracted bytes; a marker for an archive that does
  // not open or an entry that does not extract.
  Entries Contents(const std::string& archive) {
    tvstd::archive::ArchiveTable table;
    const int code = table.Open("z", archive, tvstd::archive::kOpenRead);
    if (code != tvstd::archive::kOk) return {{"(does not open)", std::to_string(code)}};
    tvstd::archive::Archive& a = *table.Get("z");
    Entries found;
    const std::string out = P("out" + std::to_string(++outs_)) + "/";
    for (size_t i = 0; i < a.entries().size(); ++i) {
      const std::string name = a.entries()[i].name;
      std::string bytes = "(does not extract)";
      if (a.Extract(tvstd::archive::EntryRef::Index(static_cast<int32_t>(i + 1)),
                    tvstd::archive::Destination::Directory(out), {}, {}) == tvstd::archive::kOk)
        bytes = ReadFile(F("out" + std::to_string(outs_) + "/" + name));
      found.emplace_back(name, bytes);
    }
    return found;
  }
  int outs_ = 0;
};

std::string Data(size_t n, uint32_t seed) {
  const auto b = tvstd::testing::GenerateData(n, seed, 0.3);
  return std::string(b.begin(), b.end());
}

TEST_F(KilledWriter, AKilledCommandLeavesTheOldArchiveOrTheNew) {
  std::map<std::string, std::string> files = {{"e1.bin", Data(4000000, 1)},
                                              {"e2.txt", Data(20000, 2)},
                                              {"e3.bin", Data(3000000, 3)},
                                              {"big.bin", Data(6000000, 4)}};
  for (const auto& [name, bytes] : files) WriteFile(F(name), bytes);
  ASSERT_EQ(Run({"zip", "create", "-q", "--paths", "none", P("base.arc"), P("e1.bin"), P("e2.txt"),
                 P("e3.bin")})
                .code,
            0);
  const std::string old = ReadFile(F("base.arc"));
  const Entries before = Contents(P("base.arc"));
  ASSERT_EQ(before.size(), 3u);

  struct Command {
    const char* what;
    std::vector<std::string> args;
    Entries after;
  } commands[] = {
      {"add",
       {"zip", "add", "-q", "--paths", "none", P("work.arc"), P("big.bin")},
       {before[0], before[1], before[2], {"big.bin", files["big.bin"]}}},
      {"delete", {"zip", "delete", P("work.arc"), "e1.bin"}, {before[1], before[2]}},
  };
  // Starting the program takes much of the time under Wine: the kills are
  // spread over what follows.
  const auto s0 = std::chrono::steady_clock::now();
  ASSERT_EQ(Process({"zip", "info", P("base.arc")}, P("run.log")).Wait(), 0);
  const auto start = std::chrono::steady_clock::now() - s0;
  constexpr int kRounds = 10;
  for (const auto& c : commands) {
    // How long the command takes when left alone.
    WriteFile(F("work.arc"), old);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Process(c.args, P("run.log")).Wait(), 0) << c.what << ReadFile(F("run.log"));
    const auto full = std::chrono::steady_clock::now() - t0;
    ASSERT_EQ(Contents(P("work.arc")), c.after) << c.what;

    int asBefore = 0, asAfter = 0, journals = 0;
    for (int round = 0; round < kRounds; ++round) {
      WriteFile(F("work.arc"), old);
      {
        Process p(c.args, P("run.log"));
        const auto from = std::min(start, full) / 2;
        std::this_thread::sleep_for(from + (full - from) * round / (kRounds - 1));
        p.Kill();
      }
      if (fs::exists(F("work.arc-journal"))) ++journals;
      const Entries now = Contents(P("work.arc"));
      const std::string what = std::string(c.what) + ", killed in round " + std::to_string(round);
      if (now == before) {
        ++asBefore;
        EXPECT_TRUE(ReadFile(F("work.arc")) == old) << what;
      } else {
        EXPECT_EQ(now, c.after) << what;
        ++asAfter;
      }
      EXPECT_FALSE(fs::exists(F("work.arc-journal"))) << what;
    }
    std::printf(
        "%s killed %d times over %.0f ms (start-up %.0f ms): %d left the old archive (%d "
        "from a journal), %d the new\n",
        c.what, kRounds, std::chrono::duration<double, std::milli>(full).count(),
        std::chrono::duration<double, std::milli>(start).count(), asBefore, journals, asAfter);
  }
}

}  // namespace
