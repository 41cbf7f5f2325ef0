// Per-instance creation and release of this module's state.
#include "fileio/fileio.h"
#include "frame/hooks.h"

namespace tvstd {

// The instance holds one file-layer reference for its whole life.
bool CursorModuleCreate(TvInstanceRecord*) { return FileLayerInit(); }
void CursorModuleRelease(TvInstanceRecord*) { FileLayerTerm(); }

}  // namespace tvstd
