// Version resources on POSIX: our own reader of the PE file's resource.
#include <fstream>
#include <iterator>
#include <vector>

#include "fileio/fileio.h"
#include "util/exeinfo.h"
#include "util/pe_version.h"

namespace tvstd::util {
namespace {

// Larger files are not executables this component is asked about.
constexpr std::streamoff kMaxImage = 256 << 20;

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

// Null stands for every failure alike: a path that cannot be converted, an unreadable file, a size
// out of range or no version data that parses.
std::unique_ptr<VersionResource> OpenVersionResource(const char* path) {
  std::string native;
  if (!NativePath(path, &native)) return nullptr;
  std::ifstream in(native, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  // The stream was opened at its end, so the position is the file size; a failed tellg gives -1
  // and is refused below. The limit is tested before memory is allocated.
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxImage) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
  PeVersionData data;
  if (!ParsePeVersion(bytes.data(), bytes.size(), data)) return nullptr;
  return std::make_unique<PeResource>(std::move(data));
}

}  // namespace tvstd::util
