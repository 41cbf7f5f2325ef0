#include "system/font_metrics_posix.h"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

namespace tvstd::sys {

struct FontMetrics::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int32_t lineHeight = 0;
  std::array<FT_Pos, 256> advance = {};  // 26.6 pixels, by code page byte
};

namespace {

// Windows-1252 0x80..0x9F; the rest of the code page is Latin-1. Holes map to
// themselves, as the system measures them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

uint32_t CodePoint(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

void FixedCell(const std::string& text, int32_t* width, int32_t* height) {
  *width = static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFF)) * kFallbackCellWidth;
  *height = kFallbackCellHeight;
}

}  // namespace

FontMetrics::FontMetrics(const std::string& file, int32_t cellHeight) {
  if (file.empty() || cellHeight <= 0) return;
  auto f = std::make_unique<Face>();
  if (FT_Init_FreeType(&f->library) != 0) return;
  if (FT_New_Face(f->library, file.c_str(), 0, &f->face) != 0) {
    f->face = nullptr;
    FT_Done_FreeType(f->library);
    return;
  }
  // Sized like a font asked for by its cell height: ascent plus descent fill it.
  FT_Size_RequestRec request = {};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.height = static_cast<FT_Long>(cellHeight) * 64;
  if (FT_Request_Size(f->face, &request) != 0) {
    FT_Done_Face(f->face);
    FT_Done_FreeType(f->library);
    return;
  }
  // The line height from the face's own ascent and descent, scaled and
  // rounded once: the size metrics round each part outwards and would answer
  // one pixel more than the cell asked for.
  const FT_Size_Metrics& m = f->face->size->metrics;
  const FT_Pos line = FT_IS_SCALABLE(f->face)
                          ? FT_MulFix(f->face->ascender - f->face->descender, m.y_scale)
                          : m.ascender - m.descender;
  f->lineHeight = static_cast<int32_t>((line + 32) >> 6);
  if (f->lineHeight <= 0) f->lineHeight = cellHeight;
  // Widths come from the hinted glyphs, as drawn; a character the face lacks
  // draws as its missing-glyph box (glyph 0).
  for (int c = 0; c < 256; ++c) {
    FT_UInt glyph = FT_Get_Char_Index(f->face, CodePoint(static_cast<unsigned char>(c)));
    if (FT_Load_Glyph(f->face, glyph, FT_LOAD_DEFAULT) == 0)
      f->advance[static_cast<size_t>(c)] = f->face->glyph->advance.x;
  }
  face_ = std::move(f);
}

FontMetrics::~FontMetrics() {
  if (!face_) return;
  FT_Done_Face(face_->face);
  FT_Done_FreeType(face_->library);
}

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
  // fontconfig is loaded when first needed, so the component runs without it.
  static void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return {};
  using InitFn = void* (*)();
  using NameParseFn = void* (*)(const unsigned char*);
  using SubstituteFn = int (*)(void*, void*, int);
  using DefaultSubstituteFn = void (*)(void*);
  using MatchFn = void* (*)(void*, void*, int*);
  using GetStringFn = int (*)(const void*, const char*, int, unsigned char**);
  using DestroyFn = void (*)(void*);
  auto init = reinterpret_cast<InitFn>(dlsym(lib, "FcInitLoadConfigAndFonts"));
  auto nameParse = reinterpret_cast<NameParseFn>(dlsym(lib, "FcNameParse"));
  auto substitute = reinterpret_cast<SubstituteFn>(dlsym(lib, "FcConfigSubstitute"));
  auto defaultSubstitute = reinterpret_cast<DefaultSubstituteFn>(dlsym(lib, "FcDefaultSubstitute"));
  auto match = reinterpret_cast<MatchFn>(dlsym(lib, "FcFontMatch"));
  auto getString = reinterpret_cast<GetStringFn>(dlsym(lib, "FcPatternGetString"));
  auto patternDestroy = reinterpret_cast<DestroyFn>(dlsym(lib, "FcPatternDestroy"));
  auto configDestroy = reinterpret_cast<DestroyFn>(dlsym(lib, "FcConfigDestroy"));
  if (!init || !nameParse || !substitute || !defaultSubstitute || !match || !getString ||
      !patternDestroy || !configDestroy)
    return {};
  void* config = init();
  if (!config) return {};
  std::string file;
  void* wanted = nameParse(reinterpret_cast<const unsigned char*>(pattern.c_str()));
  if (wanted) {
    const int kMatchPattern = 0;
    substitute(config, wanted, kMatchPattern);
    defaultSubstitute(wanted);
    int result = 0;
    void* found = match(config, wanted, &result);
    if (found) {
      unsigned char* path = nullptr;
      if (getString(found, "file", 0, &path) == 0 && path)
        file = reinterpret_cast<const char*>(path);
      patternDestroy(found);
    }
    patternDestroy(wanted);
  }
  configDestroy(config);
  return file;
}

const FontMetrics& SystemFont() {
  static const FontMetrics font(MatchFontFile("sans-serif"), kFallbackCellHeight);
  return font;
}

}  // namespace tvstd::sys
