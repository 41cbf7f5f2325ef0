// Streams the BIFF reader reads records from: the workbook stream of a compound
// file, or a plain file that holds the records directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tvstd/abi.h"
#include "xls/byte_source.h"

namespace tvstd::xls {

// Read access, others may read.
constexpr int kStreamReadMode = 5;

class BiffStream {
 public:
  virtual ~BiffStream() = default;
  virtual bool Open(const char* path, int mode) = 0;
  virtual void Close() = 0;
  // True only when all count bytes were read; *got (when given) says how many were.
  virtual bool Read(void* buffer, uint32_t count, uint32_t* got) = 0;
  virtual bool Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end.
  virtual bool Seek(int32_t offset, int origin, uint32_t* position) = 0;

  uint32_t Position() {
    uint32_t p = 0;
    return Seek(0, 1, &p) ? p : size_;
  }

  bool isOpen_ = false;
  uint32_t size_ = 0;
  const TvInstanceRecord* instance_ = nullptr;
  tv_addr_t module_ = 0;
  bool biff8_ = false;  // set by the BOF reader, read by every later record
};

// Records already in memory: the body of a compound file's stream, or a block a
// test or the fuzzer hands over. Open does nothing.
class MemoryBiffStream : public BiffStream {
 public:
  MemoryBiffStream() = default;
  explicit MemoryBiffStream(std::vector<uint8_t> data) { Assign(std::move(data)); }
  void Assign(std::vector<uint8_t> data);
  bool Open(const char*, int) override { return isOpen_; }
  void Close() override;
  bool Read(void* buffer, uint32_t count, uint32_t* got) override;
  bool Write(const void*, uint32_t, uint32_t* written) override;
  bool Seek(int32_t offset, int origin, uint32_t* position) override;

 private:
  std::vector<uint8_t> data_;
  uint32_t pos_ = 0;
};

class PlainFileStream : public BiffStream {
 public:
  bool Open(const char* path, int mode) override;
  void Close() override;
  bool Read(void* buffer, uint32_t count, uint32_t* got) override;
  bool Write(const void*, uint32_t, uint32_t* written) override;
  bool Seek(int32_t offset, int origin, uint32_t* position) override;

 private:
  std::string path_;
  std::unique_ptr<ByteSource> file_;
  uint32_t pos_ = 0;
  // Records are small; reads go through a window of the file.
  std::vector<uint8_t> window_;
  uint32_t windowStart_ = 0;
};

// The "Book" stream of a compound file, else its "Workbook" stream.
class CompoundFileStream : public BiffStream {
 public:
  CompoundFileStream();
  ~CompoundFileStream() override;
  bool Open(const char* path, int mode) override;
  void Close() override;
  bool Read(void* buffer, uint32_t count, uint32_t* got) override;
  bool Write(const void*, uint32_t, uint32_t* written) override;
  bool Seek(int32_t offset, int origin, uint32_t* position) override;

  struct Impl;

 private:
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

// New position for a seek of offset from origin in a stream of size bytes at
// current; false for a bad origin or a position outside 0..size.
bool ComputeSeek(uint32_t current, uint32_t size, int32_t offset, int origin, uint32_t* result);

}  // namespace tvstd::xls
