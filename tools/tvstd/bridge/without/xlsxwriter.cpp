// Built without libxlsxwriter: xls convert is not in this build.
#include "../features.h"

namespace tvstd::tool {

int RunXlsConvert(const Args&, const Common&) {
  Fail(kExitUsage, "not in this build (it was built without libxlsxwriter)");
}

}  // namespace tvstd::tool
