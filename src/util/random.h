// The pseudo-random generator of the calling thread: the C runtime's linear
// congruential rule, so that a given seed yields the same draws everywhere.
#pragma once

#include <cstdint>

namespace tvstd {

// Seeds the calling thread's generator (instance creation seeds it with 0).
void SeedRandom(uint32_t seed);
// One draw, 0 to 32767.
int DrawRandom();

}  // namespace tvstd
