// Random-access byte sources the compound-file reader works on: a file opened
// for reading, or a block already in memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvstd::xls {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly count bytes at offset; false when any of them lies past the end
  // or the read fails.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// The file at path opened for reading, others may read; null when it cannot be
// opened.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);

// True when path names an existing file system object.
bool PathExists(const std::string& path);

}  // namespace tvstd::xls
