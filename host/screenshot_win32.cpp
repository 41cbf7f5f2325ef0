// Screenshots need the component's own desktop, which the Windows library
// does not have: its windows are the system's, on the real screen.
#include "screenshot.h"

namespace tvhost {

bool WritePng(const std::string&, int32_t, int32_t, const std::vector<uint32_t>&,
              std::string* message) {
  *message = "this tvhost was built without libpng";
  return false;
}

bool SaveScreenshot(void*, const std::string&, std::string* message) {
  *message = "not in this build: the Windows component draws on the real screen";
  return false;
}

}  // namespace tvhost
