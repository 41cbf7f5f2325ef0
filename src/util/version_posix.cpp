// Version resources on POSIX: our own reader of the PE file's resource.
#include <cstdint>
#include <vector>

#include "fileio/fileio.h"
#include "util/exeinfo.h"
#include "util/pe_version.h"

namespace tvstd::util {
namespace {

// Larger files are not executables this component is asked about.
constexpr uint32_t kMaxImage = 256u << 20;

// Answers from data parsed beforehand; the file is closed by the time a caller holds this object.
class PeResource final : public VersionResource {
 public:
  explicit PeResource(PeVersionData data) : data_(std::move(data)) {}
  // Only the first translation is reported. With none, both outputs stay as they were.
  bool Translation(uint16_t& language, uint16_t& codePage) override {
    if (data_.translations.empty()) return false;
    language = data_.translations[0].first;
    codePage = data_.translations[0].second;
    return true;
  }
  bool String(const std::string& subBlock, std::string& value) override {
    return QueryPeString(data_, subBlock, value);
  }

 private:
  PeVersionData data_;
};

}  // namespace

std::unique_ptr<VersionResource> OpenVersionResource(const char* path) {
  // Through the layer, which opens only regular files: a FIFO or a device
  // named as the executable is refused at once instead of read forever.
  FileHandle h = kNoFileHandle;
  if (!FileOpen(path, kFileRead | kFileShareAll, &h)) return nullptr;
  uint32_t size = 0;
  std::vector<uint8_t> bytes;
  bool ok = FileGetSize(h, &size) && size > 0 && size <= kMaxImage;
  if (ok) {
    bytes.resize(size);
    ok = FileRead(h, bytes.data(), size);
  }
  FileClose(h);
  if (!ok) return nullptr;
  PeVersionData data;
  if (!ParsePeVersion(bytes.data(), bytes.size(), data)) return nullptr;
  return std::make_unique<PeResource>(std::move(data));
}

}  // namespace tvstd::util
