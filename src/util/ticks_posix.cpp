/*
 * Counts milliseconds on the monotonic clock, so setting the wall clock does not disturb it.
 */
#include <ctime>

#include "util/ticks.h"

namespace tvstd {

uint32_t TickCountMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace tvstd
