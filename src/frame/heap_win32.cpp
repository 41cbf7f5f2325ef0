// The movable, zero-initialised global heap of Windows. Blocks are locked for
// their whole life so that the host sees plain addresses.
#include <windows.h>

#include "frame/heap.h"

namespace tvstd {

void* GlobalZeroAlloc(size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) GlobalFree(h);
  return p;
}

void GlobalZeroFree(void* block) {
  if (!block) return;
  HGLOBAL h = GlobalHandle(block);
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace tvstd
