// Thread-local state of the generator; each thread starts from seed 1 until it
// seeds, as the C runtime does.
#include "util/random.h"

namespace tvstd {
namespace {
thread_local uint32_t t_state = 1;
}  // namespace

void SeedRandom(uint32_t seed) { t_state = seed; }

int DrawRandom() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

}  // namespace tvstd
