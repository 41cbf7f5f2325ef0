// Per-instance creation and release of this module's state.
#include "fileio/fileio.h"
#include "frame/hooks.h"
#include "system/cursor_lists.h"

namespace tvstd {

// The instance holds one file-layer reference for its whole life.
bool CursorModuleCreate(TvInstanceRecord* inst) {
  inst->cursorList = 0;
  inst->cursorBlocks = 0;
  return FileLayerInit();
}

// Every window still subclassed gets its procedure back and every loaded
// cursor is destroyed before the file-layer reference goes.
void CursorModuleRelease(TvInstanceRecord* inst) {
  cursor::ReleaseAll(inst);
  FileLayerTerm();
}

}  // namespace tvstd
