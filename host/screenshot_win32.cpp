// Screenshots need the component's own desktop, which the Windows library
// does not have: its windows are the system's, on the real screen.
#include "screenshot.h"

namespace tvhost {

bool WritePng(const std::string&, int32_t, int32_t, const std::vector<uint32_t>&, Lang lang,
              std::string* message) {
  *message = Say(lang, Msg::ScreenshotNoPng);
  return false;
}

bool SaveScreenshot(void*, const std::string&, Lang lang, std::string* message) {
  *message = Say(lang, Msg::ScreenshotOnWindows);
  return false;
}

}  // namespace tvhost
