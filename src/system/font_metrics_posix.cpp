// Text measurement on POSIX systems: a face read once through FreeType (the
// line height and every code page byte's advance), the font file fontconfig
// matches for a pattern, and the system font built from both.
#include "system/font_metrics_posix.h"
#include "system/fontconfig_posix.h"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

#include "frame/cp1252.h"

namespace tvstd::sys {

struct FontMetrics::Face {
  int32_t lineHeight = 0;
  std::array<FT_Pos, 256> advance = {};  // 26.6 pixels, by code page byte
};

namespace {

void FixedCell(const std::string& text, int32_t* width, int32_t* height) {
  *width = static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFF)) * kFallbackCellWidth;
  *height = kFallbackCellHeight;
}

// FreeType, loaded when a face is first opened: the component loads and
// measures in the fixed cell on a machine without it, and a host that never
// measures text never maps it.
struct FreeType {
  decltype(&FT_Init_FreeType) init = nullptr;
  decltype(&FT_Done_FreeType) done = nullptr;
  decltype(&FT_New_Face) newFace = nullptr;
  decltype(&FT_Done_Face) doneFace = nullptr;
  decltype(&FT_Request_Size) requestSize = nullptr;
  decltype(&FT_Get_Char_Index) charIndex = nullptr;
  decltype(&FT_Load_Glyph) loadGlyph = nullptr;
  bool ok = false;
};

const FreeType& Lib() {
  static const FreeType ft = [] {
    FreeType f;
    void* lib = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return f;
    f.init = reinterpret_cast<decltype(f.init)>(dlsym(lib, "FT_Init_FreeType"));
    f.done = reinterpret_cast<decltype(f.done)>(dlsym(lib, "FT_Done_FreeType"));
    f.newFace = reinterpret_cast<decltype(f.newFace)>(dlsym(lib, "FT_New_Face"));
    f.doneFace = reinterpret_cast<decltype(f.doneFace)>(dlsym(lib, "FT_Done_Face"));
    f.requestSize = reinterpret_cast<decltype(f.requestSize)>(dlsym(lib, "FT_Request_Size"));
    f.charIndex = reinterpret_cast<decltype(f.charIndex)>(dlsym(lib, "FT_Get_Char_Index"));
    f.loadGlyph = reinterpret_cast<decltype(f.loadGlyph)>(dlsym(lib, "FT_Load_Glyph"));
    f.ok =
        f.init && f.done && f.newFace && f.doneFace && f.requestSize && f.charIndex && f.loadGlyph;
    return f;
  }();
  return ft;
}

// Reads the line height and every code page character's advance from a face
// sized like a font asked for by its cell height (ascent plus descent fill it).
bool ReadFace(const FreeType& ft, FT_Face face, int32_t cellHeight, FontMetrics::Face* out) {
  FT_Size_RequestRec request = {};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.height = static_cast<FT_Long>(cellHeight) * 64;
  if (ft.requestSize(face, &request) != 0) return false;
  // The line height from the face's own ascent and descent, scaled and
  // rounded once: the size metrics round each part outwards and would answer
  // one pixel more than the cell asked for.
  const FT_Size_Metrics& m = face->size->metrics;
  int64_t line = m.ascender - m.descender;
  if (FT_IS_SCALABLE(face))
    line = (static_cast<int64_t>(face->ascender - face->descender) * m.y_scale + 0x8000) >> 16;
  out->lineHeight = static_cast<int32_t>((line + 32) >> 6);
  if (out->lineHeight <= 0) out->lineHeight = cellHeight;
  // Widths come from the hinted glyphs, as drawn; a character the face lacks
  // draws as its missing-glyph box (glyph 0). The code page's holes stand for
  // themselves, as the system measures them.
  for (int c = 0; c < 256; ++c) {
    FT_UInt glyph = ft.charIndex(face, util::Cp1252ToUtf16(static_cast<unsigned char>(c)));
    if (ft.loadGlyph(face, glyph, FT_LOAD_DEFAULT) == 0)
      out->advance[static_cast<size_t>(c)] = face->glyph->advance.x;
  }
  return true;
}

}  // namespace

FontMetrics::FontMetrics(const std::string& file, int32_t cellHeight) {
  if (file.empty() || cellHeight <= 0) return;
  const FreeType& ft = Lib();
  if (!ft.ok) return;
  FT_Library library = nullptr;
  if (ft.init(&library) != 0) return;
  FT_Face face = nullptr;
  auto f = std::make_unique<Face>();
  if (ft.newFace(library, file.c_str(), 0, &face) == 0) {
    if (ReadFace(ft, face, cellHeight, f.get())) face_ = std::move(f);
    ft.doneFace(face);
  }
  ft.done(library);
}

FontMetrics::~FontMetrics() = default;

void FontMetrics::Measure(const std::string& text, int32_t* width, int32_t* height) const {
  if (!face_) {
    FixedCell(text, width, height);
    return;
  }
  int64_t total = 0;  // 26.6 pixels
  for (unsigned char c : text) total += face_->advance[c];
  *width = static_cast<int32_t>(std::min<int64_t>((total + 63) >> 6, 0x7FFFFFFF));
  *height = face_->lineHeight;
}

std::string MatchFontFile(const std::string& pattern) {
  const Fontconfig* fc = LoadFontconfig();
  if (!fc) return {};
  void* config = fc->initLoadConfigAndFonts();
  if (!config) return {};
  std::string file;
  void* wanted = fc->nameParse(reinterpret_cast<const unsigned char*>(pattern.c_str()));
  if (wanted) {
    const int kMatchPattern = 0;
    fc->configSubstitute(config, wanted, kMatchPattern);
    fc->defaultSubstitute(wanted);
    int result = 0;
    void* found = fc->fontMatch(config, wanted, &result);
    if (found) {
      unsigned char* path = nullptr;
      if (fc->patternGetString(found, "file", 0, &path) == 0 && path)
        file = reinterpret_cast<const char*>(path);
      fc->patternDestroy(found);
    }
    fc->patternDestroy(wanted);
  }
  fc->configDestroy(config);
  return file;
}

const FontMetrics& SystemFont() {
  static const FontMetrics font(MatchFontFile("sans-serif"), kFallbackCellHeight);
  return font;
}

}  // namespace tvstd::sys
