// Built without libfuse3: zip mount is not in this build.
#include "../features.h"

namespace tvstd::tool {

int RunZipMount(const Args&, const Common&) {
  Fail(kExitUsage, "not in this build (it was built without FUSE)");
}

}  // namespace tvstd::tool
