// The table of system primitives in use. It is read on every call of the
// layer, possibly from several threads (the registry's database runs its I/O
// through it), so the pointer is atomic; replacing it is for tests, between
// operations.
#include "fileio/os.h"

#include <atomic>

namespace tvstd::fsos {
namespace {

std::atomic<const OsCalls*> gCalls{nullptr};

}  // namespace

const OsCalls& Os() {
  const OsCalls* calls = gCalls.load(std::memory_order_acquire);
  return calls ? *calls : PlatformOsCalls();
}

void SetOsCalls(const OsCalls* calls) { gCalls.store(calls, std::memory_order_release); }

}  // namespace tvstd::fsos
