// Per-instance state of the encryption module, created and freed through the
// two exported hooks.
#include "frame/hooks.h"

extern "C" {

int TVSTD_CALL CRYPT_bInitModule(TvInstanceRecord*) { return 1; }
void TVSTD_CALL CRYPT_FinModule(TvInstanceRecord*) {}

}  // extern "C"
