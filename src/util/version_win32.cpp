// Version resources on Windows: the system's version-information calls.
#include <windows.h>

#include <vector>

#include "util/exeinfo.h"

namespace tvstd::util {
namespace {

// VerQueryValueA hands out pointers into the block, so the object keeps the block for its whole
// life and copies each answer out.
class SystemResource final : public VersionResource {
 public:
  explicit SystemResource(std::vector<char> block) : block_(std::move(block)) {}
  bool Translation(uint16_t& language, uint16_t& codePage) override {
    void* p = nullptr;
    UINT len = 0;
    // Four bytes are one pair of 16-bit values, language then code page; further pairs are
    // ignored.
    if (!VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation", &p, &len) || len < 4)
      return false;
    const auto* w = static_cast<const WORD*>(p);
    language = w[0];
    codePage = w[1];
    return true;
  }
  bool String(const std::string& subBlock, std::string& value) override {
    void* p = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(block_.data(), subBlock.c_str(), &p, &len) || !p) return false;
    const char* s = static_cast<const char*>(p);
    // Stops at the first NUL or after len characters, so a value is neither overrun nor given its
    // terminator.
    size_t n = 0;
    while (n < len && s[n]) ++n;
    value.assign(s, n);
    return true;
  }

 private:
  std::vector<char> block_;
};

}  // namespace

std::unique_ptr<VersionResource> OpenVersionResource(const char* path) {
  DWORD handle = 0;
  // Zero means that the size could not be obtained, as for a file without a version resource.
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return nullptr;
  std::vector<char> block(size, 0);
  if (!GetFileVersionInfoA(path, 0, size, block.data())) return nullptr;
  return std::make_unique<SystemResource>(std::move(block));
}

}  // namespace tvstd::util
