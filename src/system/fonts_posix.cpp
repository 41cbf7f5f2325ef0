// Text extents and font faces on Linux: texts measure in the system font
// (font_metrics_posix.h), faces come from fontconfig when the machine has it
// (loaded when first needed, so the component does not depend on it).
#include <set>
#include <string>
#include <vector>

#include "system/font_metrics_posix.h"
#include "system/fontconfig_posix.h"
#include "system/services.h"

namespace tvstd::sys {

// Controls of the headless desktop have no font of their own, so every text
// measures in the system font: the machine's sans-serif face, or a fixed cell
// of 8 x 16 pixels when it has none.
bool TextExtent(DeskWnd control, const std::string& text, int32_t* width, int32_t* height) {
  DeskSendMessage(control, kWmGetFont, 0, 0);
  SystemFont().Measure(text, width, height);
  return true;
}

bool FontFaces(std::vector<std::string>* out) {
  out->clear();
  const Fontconfig* fc = LoadFontconfig();
  if (!fc) return false;
  void* config = fc->initLoadConfigAndFonts();
  if (!config) return false;
  void* pattern = fc->patternCreate();
  void* objects = fc->objectSetBuild("family", static_cast<char*>(nullptr));
  FcFontSet* set = pattern && objects ? fc->fontList(config, pattern, objects) : nullptr;
  bool ok = set != nullptr;
  if (set) {
    std::set<std::string> seen;
    for (int i = 0; i < set->nfont; ++i) {
      unsigned char* family = nullptr;
      if (fc->patternGetString(set->fonts[i], "family", 0, &family) != 0 || !family) continue;
      std::string name(reinterpret_cast<const char*>(family));
      if (seen.insert(name).second) out->push_back(name);
    }
    fc->fontSetDestroy(set);
  }
  if (objects) fc->objectSetDestroy(objects);
  if (pattern) fc->patternDestroy(pattern);
  fc->configDestroy(config);
  return ok;
}

}  // namespace tvstd::sys
