// Per-instance state of the encryption module: the id of the last encryption
// error, created and freed through the two exported hooks.
#include <new>

#include "crypt/state.h"
#include "frame/hooks.h"

namespace tvstd::crypt {

uint32_t* State(const TvInstanceRecord* inst) {
  return inst ? reinterpret_cast<uint32_t*>(inst->cryptState) : nullptr;
}

void RecordError(const TvInstanceRecord* inst, uint32_t id) {
  if (uint32_t* s = State(inst)) *s = id;
}

}  // namespace tvstd::crypt

extern "C" {

int TVSTD_CALL CRYPT_bInitModule(TvInstanceRecord* inst) {
  if (!inst) return 0;
  auto* state = new (std::nothrow) uint32_t(0);
  inst->cryptState = reinterpret_cast<tv_addr_t>(state);
  return 1;
}

void TVSTD_CALL CRYPT_FinModule(TvInstanceRecord* inst) {
  if (!inst) return;
  delete reinterpret_cast<uint32_t*>(inst->cryptState);
  inst->cryptState = 0;
}

}  // extern "C"
