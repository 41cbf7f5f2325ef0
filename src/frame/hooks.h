// Creation and release hooks of the modules that keep per-instance state, in
// the order the entry runs them. Each module defines its own pair.
#pragma once

#include "tvstd/abi.h"

namespace tvstd {

bool MemzoneModuleCreate(TvInstanceRecord* inst);
void MemzoneModuleRelease(TvInstanceRecord* inst);
bool MciModuleCreate(TvInstanceRecord* inst);
void MciModuleRelease(TvInstanceRecord* inst);
bool SystemModuleCreate(TvInstanceRecord* inst);
void SystemModuleRelease(TvInstanceRecord* inst);
bool CursorModuleCreate(TvInstanceRecord* inst);
void CursorModuleRelease(TvInstanceRecord* inst);
bool RegistryModuleCreate(TvInstanceRecord* inst);
void RegistryModuleRelease(TvInstanceRecord* inst);
bool EuroModuleCreate(TvInstanceRecord* inst);
bool ArchiveModuleCreate(TvInstanceRecord* inst);
void ArchiveModuleRelease(TvInstanceRecord* inst);

// Process-wide values set through the entry.
tv_addr_t HostModuleHandle();     // command 3, description offset 352
tv_addr_t SiblingTableAddress();  // command 7
// File name of sibling component index (0 to 17), empty when none.
const char* SiblingFileName(int index);

}  // namespace tvstd

extern "C" {
int TVSTD_CALL CRYPT_bInitModule(TvInstanceRecord* inst);
void TVSTD_CALL CRYPT_FinModule(TvInstanceRecord* inst);
}
