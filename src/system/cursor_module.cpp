// Per-instance creation and release of this module's state.
#include "fileio/fileio.h"
#include "frame/hooks.h"
#include "system/cursors.h"

namespace tvstd {

// The instance holds one file-layer reference for its whole life. The
// instance is made whatever the file layer answers: cursors from files are
// then the only thing that fails.
bool CursorModuleCreate(TvInstanceRecord*) {
  FileLayerInit();
  return true;
}
void CursorModuleRelease(TvInstanceRecord* inst) {
  // Windows get their own procedures back before the cursors go.
  cursors::ReleaseAll(inst);
  FileLayerTerm();
}

}  // namespace tvstd
