// A zone whose spill file fails to be created or written, at every call in
// turn: the failing add answers 0 and adds nothing, every element added
// before or after it reads back whole, and releasing the zones leaves no
// spill file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "memzone/spill.h"
#include "memzone/store.h"
#include "support/fault_sweep.h"

namespace tvstd {
namespace {

namespace faults = tvstd::testing;
namespace fs = std::filesystem;

// Runs forty adds against a zone that may not grow, with a file creation or write made to fail,
// then compares what the zone holds with the adds that reported success. The first lambda builds
// the zone and returns the result of each add; the second reads the zone back, so both work on one
// shared instance record. Each value has its own length and letter, so a record read from the
// wrong place shows up.
std::string ValueText(int i) { return std::string(4000 + i, static_cast<char>('a' + i % 26)); }

TEST(SpillFailure, FailedAddsLoseNothingElse) {
  const fs::path dir =
      fs::temp_directory_path() / ("tvstd-spillfail-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string spillDir = dir.string() + kSpillSeparator;
  constexpr int kAdds = 40;  // about fifteen fit in the area, the rest spill
  TvInstanceRecord inst{};
  std::vector<std::string> texts;
  for (int i = 0; i < kAdds; ++i) texts.push_back(ValueText(i));
  const int runs = faults::FaultSweep(
      faults::kFaultWrite | faults::kFaultCreate,
      [&](faults::FaultInjector&) {
        // Clearing the record forgets its zones, so the check below must have released them before
        // the next run starts.
        inst = TvInstanceRecord{};
        ZoneStoreInit(&inst);
        std::snprintf(inst.zoneTempPath, sizeof inst.zoneTempPath, "%s", spillDir.c_str());
        // With no growth allowed, whatever does not fit in the first area has to go to the spill
        // file.
        inst.zoneGrowthLimitZone = 0;
        Zone* z = ZoneCreate(&inst, "SPILL");
        std::vector<bool> added;
        for (int i = 0; z && i < kAdds; ++i) {
          const int32_t key = i;
          const Item k{kTagLong, 4, reinterpret_cast<const uint8_t*>(&key)};
          // The size counts the ending NUL, which the check relies on when it builds a string from
          // the stored bytes.
          const Item v{kTagBytes, static_cast<uint16_t>(texts[i].size() + 1),
                       reinterpret_cast<const uint8_t*>(texts[i].c_str())};
          added.push_back(ZoneAdd(&inst, z, k, v));
        }
        return added;
      },
      [&](int n, const std::vector<bool>& added, bool fired) {
        const std::string what = "failing at " + std::to_string(n);
        Zone* z = ZoneFind(&inst, "SPILL");
        ASSERT_NE(z, nullptr) << what;
        ASSERT_EQ(added.size(), static_cast<size_t>(kAdds)) << what;
        std::vector<int> kept;
        for (int i = 0; i < kAdds; ++i)
          if (added[i]) kept.push_back(i);
        // A fault may cost one add only, so the adds after it must succeed again.
        EXPECT_EQ(kept.size(), static_cast<size_t>(fired ? kAdds - 1 : kAdds)) << what;
        ASSERT_EQ(z->Count(), kept.size()) << what;
        // Positions start at 1 and close up over a failed add: if key 20 was refused, position 21
        // holds kept[20], which is 21.
        for (size_t p = 1; p <= kept.size(); ++p) {
          Item k{}, v{};
          ASSERT_TRUE(ZoneRead(&inst, z, static_cast<int32_t>(p), &k, &v)) << what << " at " << p;
          int32_t key = -1;
          std::memcpy(&key, k.data, 4);
          EXPECT_EQ(key, kept[p - 1]) << what;
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.data)), texts[kept[p - 1]]) << what;
        }
        ZoneStoreRelease(&inst);
        EXPECT_TRUE(fs::is_empty(dir)) << what << ": spill files left behind";
      });
  EXPECT_GT(runs, 3);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tvstd
