// Day-number conversions both ways and phonetic codes, each beside a baseline
// measured in the same run: the well-known days-from-civil arithmetic for the
// calendar, and a plain upper-casing pass over the same words for the codes.
// Compare the items_per_second counters of each pair.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "date/calendar.h"
#include "util/phonetic.h"

namespace {

namespace dt = tvstd::date;

// Proleptic Gregorian days from 1970-01-01: the baseline.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls last, where it shifts no later month.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are lowered first to get a floor: -1 gives
  // era -1, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and (153 * month + 2) / 5 gives the days before it: April is 1, so 155 /
  // 5 = 31. Adding -3 to the unsigned m wraps round to the right small value.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. Day 0 shifts to 719468, giving era 4, doe 135080, yoe 369, doy 306 and
// mp 10, hence 1970-01-01.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. The last term matters only on the final day of
  // an era: doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

constexpr int kDays = 4096;

// Called after the timing loop, when iterations() holds the full count; each iteration makes kDays
// conversions.
void SetRate(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDays);
}

void BM_DayNumberOfDate(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kDays; ++i) {
      // Days stop at 28, so every month accepts them. The three cycles repeat together only after
      // 4200 steps, so the 4096 dates are all different.
      auto n = dt::DayNumber(1900 + i % 200, 1 + i % 12, 1 + i % 28);
      benchmark::DoNotOptimize(n);
    }
  }
  SetRate(state);
}
BENCHMARK(BM_DayNumberOfDate);

void BM_DayNumberOfDateBaseline(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kDays; ++i) {
      // Must use the same dates as BM_DayNumberOfDate for the two rates to be comparable.
      auto n = DaysFromCivil(1900 + i % 200, 1 + i % 12, 1 + i % 28);
      benchmark::DoNotOptimize(n);
    }
  }
  SetRate(state);
}
BENCHMARK(BM_DayNumberOfDateBaseline);

void BM_DateOfDayNumber(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kDays; ++i) {
      auto d = dt::DateOfDayNumber(i * 17);
      benchmark::DoNotOptimize(d);
    }
  }
  SetRate(state);
}
BENCHMARK(BM_DateOfDayNumber);

void BM_DateOfDayNumberBaseline(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kDays; ++i) {
      int64_t y;
      unsigned m, d;
      // The inputs run from 0 to 69615, about 190 years from 1970.
      CivilFromDays(i * 17, &y, &m, &d);
      // Each output needs its own guard, or the compiler could drop the work behind an unused one
      // after inlining.
      benchmark::DoNotOptimize(y);
      benchmark::DoNotOptimize(m);
      benchmark::DoNotOptimize(d);
    }
  }
  SetRate(state);
}
BENCHMARK(BM_DateOfDayNumberBaseline);

const std::vector<std::string>& Words() {
  // Accented letters are single bytes. The literal is split after \xE9 because a hex escape would
  // also swallow the following c.
  static const std::vector<std::string> words = {"Durand",
                                                 "Philippe",
                                                 "Rousseau",
                                                 "Ch\xE2teau",
                                                 "Renaud",
                                                 "Bernard",
                                                 "Bonnet",
                                                 "Lambert",
                                                 "Mississippi",
                                                 "Jacques",
                                                 "Lemaire",
                                                 "C\xE9"
                                                 "cile",
                                                 "Dupont",
                                                 "Faure",
                                                 "Boiteux",
                                                 "Leroux",
                                                 "Martin",
                                                 "Lefebvre",
                                                 "Beaumarchais",
                                                 "Quentin",
                                                 "Guillaume"};
  return words;
}

void BM_Phonetic(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& w : Words()) benchmark::DoNotOptimize(tvstd::PhoneticCode(w));
  // An item is one word, whatever its length.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Words().size()));
}
BENCHMARK(BM_Phonetic);

void BM_PhoneticBaselineUpperCase(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& w : Words()) {
      // The shared words are const, so each is copied first, and the copy counts in the baseline's
      // time.
      std::string s = w;
      // Where char is signed, bytes such as \xE2 are negative, and toupper is undefined for those
      // without the cast.
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Words().size()));
}
BENCHMARK(BM_PhoneticBaselineUpperCase);

}  // namespace
