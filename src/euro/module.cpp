// Per-instance state of the currency functions: the host's rate table, found
// on first need.
#include "frame/hooks.h"

namespace tvstd {

bool EuroModuleCreate(TvInstanceRecord* inst) {
  inst->euroRatesObtained = 0;
  inst->euroRateTable = 0;
  return true;
}

}  // namespace tvstd
