// The installation background drawn without a display: the same bands and
// two-tone caption as the window paints, in an RGB picture that can be saved
// as PNG for a person to look at (the headless desktop has nothing to paint
// on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvstd::compact {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
  const uint8_t* At(int x, int y) const {
    return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  }
};

// `palette`: the 62 palette blues of a display with more than 4 bits per
// pixel; otherwise the 64 plain bands.
RgbImage RenderBackground(int width, int height, int language, bool palette = true);

// PNG bytes (8-bit RGB, stored deflate blocks).
std::vector<uint8_t> EncodePng(const RgbImage& image);

// Renders and writes the picture through the file access layer.
bool SaveBackgroundPng(const char* path, int width, int height, int language);

}  // namespace tvstd::compact
