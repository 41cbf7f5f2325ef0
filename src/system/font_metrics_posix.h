// Text measurement on Linux: real glyph metrics from a font file through
// FreeType (loaded at run time), with the headless desktop's fixed 8 x 16 cell
// when FreeType or the font cannot be loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tvstd::sys {

// The cell of the headless desktop's system font when no real font is at hand.
constexpr int32_t kFallbackCellWidth = 8;
constexpr int32_t kFallbackCellHeight = 16;

// One face loaded at a cell height (ascent plus descent, in pixels), its
// widths read once; measuring is read-only and safe from any thread.
class FontMetrics {
 public:
  // An empty or unreadable file leaves the face unloaded: every measurement
  // then answers the fixed cell.
  FontMetrics(const std::string& file, int32_t cellHeight);
  ~FontMetrics();
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  bool Loaded() const { return face_ != nullptr; }

  // What is read from the face when it loads; FreeType is not kept open.
  struct Face;

  // The advance width of a text (bytes in the Windows Western code page) and
  // the face's line height, the same for every text.
  void Measure(const std::string& text, int32_t* width, int32_t* height) const;

 private:
  std::unique_ptr<Face> face_;
};

// The file fontconfig chooses for a pattern such as "sans-serif"; empty when
// the machine has no fontconfig or no font.
std::string MatchFontFile(const std::string& pattern);

// The headless desktop's system font: fontconfig's sans-serif face with a
// 16-pixel cell, looked up once.
const FontMetrics& SystemFont();

}  // namespace tvstd::sys
