// Multi-byte fields of the formats the component reads and writes: loads and
// stores at a pointer, a bounded reader over a span and an appending writer.
//
// Every file format here (archives, compacted files, compound files, message
// files, PE and link files, device-independent bitmaps) stores little-endian
// integers; the fields are assembled byte by byte so that neither alignment nor
// the host's byte order matters. The few big-endian fields (the older
// compacted header, one registry value type) have their load beside them.
//
// The loads and stores trust the caller to have checked the bounds. A reader
// of outside bytes that walks its input in order uses ByteReader instead: every
// field answers false, and leaves the reader where it was, when fewer bytes
// remain than it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvstd {

inline uint16_t LoadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8);
}
inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint64_t LoadLe64(const uint8_t* p) {
  return uint64_t{LoadLe32(p)} | uint64_t{LoadLe32(p + 4)} << 32;
}
inline uint32_t LoadBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

inline void StoreLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads fields in order from [data, data + size). A copy is an independent
// cursor over the same bytes, which lets a caller look ahead.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  size_t Remaining() const { return size_ - pos_; }
  size_t Position() const { return pos_; }

  bool U8(uint8_t* v) {
    const uint8_t* p;
    if (!Take(1, &p)) return false;
    *v = p[0];
    return true;
  }
  bool Le16(uint16_t* v) {
    const uint8_t* p;
    if (!Take(2, &p)) return false;
    *v = LoadLe16(p);
    return true;
  }
  bool Le32(uint32_t* v) {
    const uint8_t* p;
    if (!Take(4, &p)) return false;
    *v = LoadLe32(p);
    return true;
  }
  bool Le64(uint64_t* v) {
    const uint8_t* p;
    if (!Take(8, &p)) return false;
    *v = LoadLe64(p);
    return true;
  }
  // The next n bytes, in place.
  bool Bytes(size_t n, const uint8_t** at) { return Take(n, at); }
  bool Skip(size_t n) {
    const uint8_t* p;
    return Take(n, &p);
  }

 private:
  bool Take(size_t n, const uint8_t** at) {
    if (n > size_ - pos_) return false;
    *at = data_ + pos_;
    pos_ += n;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Appends fields to the end of a byte vector.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

  void U8(uint8_t v) { out_.push_back(v); }
  void Le16(uint16_t v) {
    uint8_t b[2];
    StoreLe16(b, v);
    out_.insert(out_.end(), b, b + 2);
  }
  void Le32(uint32_t v) {
    uint8_t b[4];
    StoreLe32(b, v);
    out_.insert(out_.end(), b, b + 4);
  }
  void Le64(uint64_t v) {
    uint8_t b[8];
    StoreLe64(b, v);
    out_.insert(out_.end(), b, b + 8);
  }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
  }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace tvstd
