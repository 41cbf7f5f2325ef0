// File-backed byte source over the file access layer.
#include "fileio/fileio.h"
#include "xls/byte_source.h"

namespace tvstd::xls {
namespace {

// Owns the handle and one reference to the file layer. The handle must be closed before the
// reference is dropped.
class FileSource : public ByteSource {
 public:
  FileSource(FileHandle h, uint32_t size) : h_(h), size_(size) {}
  ~FileSource() override {
    FileClose(h_);
    FileLayerTerm();
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
    // Testing offset first keeps the subtraction from wrapping. With size 100, offset 90 and count
    // 20, 20 > 10 refuses the read.
    if (offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    // FileSeek takes a signed 32-bit offset, so a read cannot start beyond this point.
    if (offset > 0x7FFFFFFF) return false;
    if (!FileSeek(h_, static_cast<int32_t>(offset), 0)) return false;
    return FileRead(h_, buffer, static_cast<uint32_t>(count));
  }

 private:
  FileHandle h_;
  uint32_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
  // The source holds a layer reference for its life, as a FileStream does.
  FileLayerInit();
  FileHandle h = kNoFileHandle;
  uint32_t size = 0;
  // Until a FileSource exists, each failing exit has to give back by hand what was taken so far.
  if (!FileOpen(path.c_str(), kFileRead | kFileShareRead, &h)) {
    FileLayerTerm();
    return nullptr;
  }
  if (!FileGetSize(h, &size)) {
    FileClose(h);
    FileLayerTerm();
    return nullptr;
  }
  return std::make_unique<FileSource>(h, size);
}

bool PathExists(const std::string& path) {
  uint32_t attributes = 0;
  return !path.empty() && FileGetAttributes(path.c_str(), &attributes);
}

}  // namespace tvstd::xls
