// The screenshot command: the component's headless desktop (its screen, the
// windows on it and the cursor) saved as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wording.h"

namespace tvhost {

// Saves the screen of the loaded component's desktop to path; false with the
// reason in *message (no headless desktop in that component, no PNG support
// in this build, a file that cannot be written), else a line saying what was
// saved. Messages in lang.
bool SaveScreenshot(void* component, const std::string& path, Lang lang, std::string* message);

// Writes pixels (row by row from the top, red in the low byte) as an RGB PNG
// file; false with the reason in *message.
bool WritePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint32_t>& pixels, Lang lang, std::string* message);

}  // namespace tvhost
