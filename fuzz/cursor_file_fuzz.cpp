// Cursor files are outside input: any bytes, read in memory and through the
// file layer, must give either a refusal or one 32 x 32 image whose hot spot
// lies inside it and whose masks are the file's rows turned top-down.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/bytes.h"
#include "scratch_folder.h"
#include "system/cursors.h"
#include "tvstd/abi.h"

using namespace tvstd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  cursors::CursorFileImage image;
  const bool parsed = cursors::ParseCursorFile(bytes, &image);
  if (parsed != (size == cursors::kCursorFileSize)) __builtin_trap();
  if (parsed) {
    if (image.hotX < 0 || image.hotX > 31 || image.hotY < 0 || image.hotY > 31) __builtin_trap();
    const int fileX = LoadLe16(data + 10), fileY = LoadLe16(data + 12);
    if ((fileX <= 31 && image.hotX != fileX) || (fileY <= 31 && image.hotY != fileY))
      __builtin_trap();
    for (int row = 0; row < 32; ++row) {
      if (std::memcmp(image.xorMask + row * 4, data + 70 + (31 - row) * 4, 4) != 0 ||
          std::memcmp(image.andMask + row * 4, data + 198 + (31 - row) * 4, 4) != 0)
        __builtin_trap();
    }
  }

  // The same bytes as a file, loaded into an instance and released with it.
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  const std::string path = folder.Path("input.cur");
  if (!folder.Write(path, data, size)) return 0;
  TvInstanceRecord inst{};
  const tv_addr_t cursor = cursors::LoadFile(&inst, path.c_str(), 0);
  if (cursor && !parsed) __builtin_trap();
  cursors::ReleaseAll(&inst);
  return 0;
}
