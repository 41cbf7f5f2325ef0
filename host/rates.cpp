/*
 * Keeps one currency table for the whole process, with rates held as whole millionths.
 * InitRateTable fills it from the built-in values, then applies the CODE=rate entries of the
 * setting; the exported function hands out its address. Until InitRateTable has run, the count is
 * zero and the export returns null.
 */
#include "rates.h"

#include <cstring>

namespace tvhost {
namespace {

struct Builtin {
  const char* code;
  uint32_t rate;
};

// Index order of the constants eEUR (0) to eFIM (15).
constexpr Builtin kBuiltin[kRateCount] = {
    {"EUR", 1000000},   {"FRF", 6559570}, {"ITL", 1936270000}, {"BEF", 40339900},
    {"LUF", 40339900},  {"DEM", 1955830}, {"ATS", 13760300},   {"DKK", 7460000},
    {"ESP", 166386000}, {"IEP", 787564},  {"NLG", 2203710},    {"PTE", 200482000},
    {"GBP", 700000},    {"SEK", 9400000}, {"GRD", 340750000},  {"FIM", 5945730}};

// Static storage, because gTable carries the addresses of these arrays to readers outside this
// code.
uint32_t gRates[kRateCount];
char gNames[kRateCount][8];
RateTable gTable;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Collects the digits as one integer and counts those after the point, so no floating-point
// rounding enters.
bool ParseRate(const std::string& text, uint32_t* millionths) {
  uint64_t v = 0;
  size_t i = 0;
  int decimals = -1;
  bool any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (decimals >= 6) return false;  // finer than the table can hold
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Checking after each digit also keeps the 64-bit product from wrapping.
    if (v > 0xFFFFFFFFull) return false;
    if (decimals >= 0) ++decimals;
    any = true;
  }
  if (!any) return false;
  // Scales to millionths: "7.46" arrives as 746 with 2 decimals, and four more steps give 7460000.
  for (int k = decimals < 0 ? 0 : decimals; k < 6; ++k) {
    v *= 10;
    if (v > 0xFFFFFFFFull) return false;
  }
  if (v == 0) return false;
  *millionths = static_cast<uint32_t>(v);
  return true;
}

void InitRateTable(const char* setting, std::string* warnings) {
  // Starting from the built-in values means a repeated call forgets the earlier setting.
  for (int i = 0; i < kRateCount; ++i) {
    gRates[i] = kBuiltin[i].rate;
    std::memset(gNames[i], 0, sizeof gNames[i]);
    std::memcpy(gNames[i], kBuiltin[i].code, std::strlen(kBuiltin[i].code));
  }
  if (setting) {
    std::string s = setting;
    size_t start = 0;
    while (start <= s.size()) {
      size_t comma = s.find(',', start);
      std::string item =
          Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      // After the last item, start moves past the end, which stops the loop; a position equal to
      // the size would give one more empty item.
      start = comma == std::string::npos ? s.size() + 1 : comma + 1;
      if (item.empty()) continue;
      size_t eq = item.find('=');
      int index = -1;
      uint32_t rate = 0;
      if (eq != std::string::npos) {
        std::string code = Trim(item.substr(0, eq));
        for (char& c : code)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        for (int i = 1; i < kRateCount; ++i)  // the euro stays at 1
          if (code == kBuiltin[i].code) index = i;
      }
      // The index is tested first, so an item without "=" never reaches the substr that relies on
      // eq.
      if (index < 0 || !ParseRate(Trim(item.substr(eq + 1)), &rate)) {
        if (warnings) *warnings += "TVHOST_RATES: ignored \"" + item + "\"\n";
        continue;
      }
      gRates[index] = rate;
    }
  }
  gTable = RateTable{};
  gTable.rates = reinterpret_cast<tv_addr_t>(gRates);
  gTable.names = reinterpret_cast<tv_addr_t>(gNames);
  gTable.count = kRateCount;
  gTable.defaultView = 0;
  gTable.defaultMemory = 0;
}

RateTable* Rates() { return &gTable; }

}  // namespace tvhost

extern "C" TVHOST_EXPORT void* pGetTauxDeChangeInDLLEXE(void) {
  tvhost::RateTable* t = tvhost::Rates();
  return t->count ? t : nullptr;
}
