// Per-instance creation and release of this module's state.
#include "fileio/fileio.h"
#include "frame/hooks.h"
#include "system/cursors.h"

namespace tvstd {

// The instance holds one file-layer reference for its whole life.
bool CursorModuleCreate(TvInstanceRecord*) { return FileLayerInit(); }
void CursorModuleRelease(TvInstanceRecord* inst) {
  // Windows get their own procedures back before the cursors go.
  cursors::ReleaseAll(inst);
  FileLayerTerm();
}

}  // namespace tvstd
