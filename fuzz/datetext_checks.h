// Properties of the text-reading engines that must hold for any input: the
// phonetic code never grows the text, valid date strings round-trip through
// their day number, and format rewriting and date reading keep their lengths.
// Shared by the fuzzer and the corpus replay test; returns false on a breach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "date/calendar.h"
#include "util/phonetic.h"

namespace tvstd::fuzzing {

inline bool CheckDateText(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::string_view text = all.substr(1);
  switch (data[0] % 4) {
    case 0: {
      const std::string code = PhoneticCode(text);
      return code.size() <= text.size();
    }
    case 1: {
      if (!date::IsValidDate(text.substr(0, 8))) return true;
      const std::string_view d = text.substr(0, 8);
      const date::Date f = date::ParseDate(d);
      const auto n = date::DayNumber(f.year, f.month, f.day);
      if (!n) return false;
      const auto back = date::DateOfDayNumber(*n);
      if (!back || date::DateString(*back) != d) return false;
      const std::string_view format = text.substr(8);
      return date::FormatDate(d, format).size() == format.size();
    }
    case 2: {
      const size_t cut = text.find('|');
      const std::string_view t = text.substr(0, cut);
      const std::string_view format = cut == text.npos ? "JJ/MM/AAAA" : text.substr(cut + 1);
      return date::ReadDate(t, format).size() <= 8;
    }
    default: {
      int32_t days = 0, time = 0;
      if (!date::ParseDateTime(text, &days, &time)) return true;
      return time >= 0 && time < 8640000 && !date::DifferenceText(0, 0, days, time).empty();
    }
  }
}

}  // namespace tvstd::fuzzing
