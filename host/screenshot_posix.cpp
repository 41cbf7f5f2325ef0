// Screenshots on systems where the component keeps a desktop of its own: its
// read-out export gives the pixels, libpng (when the build has it) writes
// them.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "screenshot.h"
#include "tvstd/host_desktop.h"

#ifdef TVHOST_PNG
#include <png.h>
#endif

namespace tvhost {

#ifdef TVHOST_PNG
namespace {

// The file being written; one left unfinished is removed, not left broken.
struct PngFile {
  std::string path;
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool done = false;
  // Runs on every return of WritePng once f exists. The libpng structures are freed while the file
  // they point to is still open, and the file is closed after them.
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file && std::fclose(file) != 0) done = false;
    // A null file means fopen failed, so whatever stands at path is left alone.
    if (file && !done) std::remove(path.c_str());
  }
};

}  // namespace

bool WritePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint32_t>& pixels, Lang lang, std::string* message) {
  // Checked before the file is opened, since "wb" would already have emptied an existing one. Both
  // sides are widened before the product, which 32 bits may not hold: 70000 x 70000 is
  // 4,900,000,000.
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    *message = Say(lang, Msg::ScreenshotEmpty);
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  PngFile f;
  f.path = path;
  f.file = std::fopen(path.c_str(), "wb");
  if (!f.file) {
    *message = path + ": " + std::strerror(errno);
    return false;
  }
  f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (f.png) f.info = png_create_info_struct(f.png);
  if (!f.png || !f.info) {
    *message = Say(lang, Msg::ScreenshotCannotWrite, {path, "libpng"});
    return false;
  }
  // libpng reports its errors by a jump back here; nothing here needs a
  // destructor between the two.
  if (setjmp(png_jmpbuf(f.png))) {
    *message = Say(lang, Msg::ScreenshotCannotWrite, {path, "libpng"});
    return false;
  }
  // From here on a libpng error jumps back to the setjmp above, so these calls must stay below it.
  png_init_io(f.png, f.file);
  png_set_IHDR(f.png, f.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(f.png, f.info);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* p = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      // Red comes from the low byte: the pixel 0x00112233 is stored as 33 22 11. The top byte is
      // dropped.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p[x] & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>((p[x] >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>((p[x] >> 16) & 0xFF);
    }
    png_write_row(f.png, row.data());
  }
  png_write_end(f.png, nullptr);
  // Flushed here because stdio may still hold the last bytes, and a full disk can then be
  // reported.
  if (std::fflush(f.file) != 0 || std::ferror(f.file)) {
    *message = path + ": " + std::strerror(errno);
    return false;
  }
  // Without this the destructor removes the file.
  f.done = true;
  return true;
}
#else
bool WritePng(const std::string&, int32_t, int32_t, const std::vector<uint32_t>&, Lang lang,
              std::string* message) {
  *message = Say(lang, Msg::ScreenshotNoPng);
  return false;
}
#endif

bool SaveScreenshot(void* component, const std::string& path, Lang lang, std::string* message) {
  // A null component is not passed to dlsym, where Linux takes a null handle as a search of the
  // whole program.
  auto read = component
                  ? reinterpret_cast<TvHostReadScreenFn>(dlsym(component, TVSTD_HOST_READ_SCREEN))
                  : nullptr;
  if (!read) {
    *message = Say(lang, Msg::ScreenshotNoDesktop);
    return false;
  }
  int32_t width = 0, height = 0;
  // The first call has no buffer and only asks for the number of pixels. The second must return
  // the same number, so a screen that changed its pixel count in between is refused.
  const uint32_t n = read(nullptr, 0, &width, &height);
  std::vector<uint32_t> pixels(n);
  if (n == 0 || read(pixels.data(), n, &width, &height) != n) {
    *message = Say(lang, Msg::ScreenshotEmpty);
    return false;
  }
  if (!WritePng(path, width, height, pixels, lang, message)) return false;
  *message = path + ": " + std::to_string(width) + " x " + std::to_string(height);
  return true;
}

}  // namespace tvhost
