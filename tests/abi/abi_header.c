/* Compiled alone as C89, C11 and C++ by the abi_header tests: the public
 * header must build warning-free in each, and in C11 and C++ on a 32-bit target
 * its layout checks run. */
#include "tvstd/abi.h"

int tvstd_abi_header_probe(void) {
  TvCallContext ctx;
  ctx.overload = 0;
  return (int)sizeof ctx + ctx.overload + TV_CMD_VERSION;
}
