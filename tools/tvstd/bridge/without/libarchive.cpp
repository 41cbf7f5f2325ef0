// Built without libarchive: zip export and import are not in this build.
#include "../features.h"

namespace tvstd::tool {

int RunZipExport(const Args&, const Common&) {
  Fail(kExitUsage, "not in this build (it was built without libarchive)");
}
int RunZipImport(const Args&, const Common&) {
  Fail(kExitUsage, "not in this build (it was built without libarchive)");
}

}  // namespace tvstd::tool
