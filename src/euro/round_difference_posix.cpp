// No window system here yet: the difference stays zero.
#include "euro/round_difference.h"

namespace tvstd {

bool AskRoundDifference(tv_addr_t, uint8_t*) { return false; }

}  // namespace tvstd
