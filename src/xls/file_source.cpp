// File-backed byte source.
#include <cstdio>
#include <sys/stat.h>

#include "xls/byte_source.h"

namespace tvstd::xls {
namespace {

class FileSource : public ByteSource {
 public:
  FileSource(std::FILE* f, uint64_t size) : f_(f), size_(size) {}
  ~FileSource() override { std::fclose(f_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    if (std::fseek(f_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, count, f_) == count;
  }

 private:
  std::FILE* f_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return nullptr;
  }
  long end = std::ftell(f);
  if (end < 0) {
    std::fclose(f);
    return nullptr;
  }
  return std::make_unique<FileSource>(f, static_cast<uint64_t>(end));
}

bool PathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace tvstd::xls
