/*
 * Serves reads from a memory block or a plain file through a 32-bit position that stays between 0
 * and size_. Both streams take their seek rules from ComputeSeek and refuse writes. The memory
 * stream copies straight from its block, while the file stream loads up to 64 KB at a time and
 * satisfies reads from that window. Data can be read only after Assign or a successful Open, and
 * Close returns a stream to its empty state.
 */
#include "xls/biff_stream.h"

#include <algorithm>
#include <cstring>

namespace tvstd::xls {

bool ComputeSeek(uint32_t current, uint32_t size, int32_t offset, int origin, uint32_t* result) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = current; break;
    case 2: base = size; break;
    default: return false;
  }
  // The sum is formed in 64 bits so it cannot wrap. With size 100 and origin 2, an offset of -10
  // gives 90 and 0 gives 100, which is allowed, while 1 fails and leaves *result alone.
  int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(size)) return false;
  *result = static_cast<uint32_t>(target);
  return true;
}

void MemoryBiffStream::Assign(std::vector<uint8_t> data) {
  data_ = std::move(data);
  // Sizes and positions are 32-bit, so anything beyond that range is cut off.
  if (data_.size() > 0xFFFFFFFFu) data_.resize(0xFFFFFFFFu);
  size_ = static_cast<uint32_t>(data_.size());
  pos_ = 0;
  isOpen_ = true;
}

void MemoryBiffStream::Close() {
  data_.clear();
  data_.shrink_to_fit();
  size_ = pos_ = 0;
  isOpen_ = false;
}

bool MemoryBiffStream::Read(void* buffer, uint32_t count, uint32_t* got) {
  // pos_ never exceeds size_, so the subtraction cannot wrap. A short read still copies what is
  // left and advances.
  uint32_t n = std::min(count, size_ - pos_);
  if (n) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  if (got) *got = n;
  return n == count;
}

bool MemoryBiffStream::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return false;
}

bool MemoryBiffStream::Seek(int32_t offset, int origin, uint32_t* position) {
  uint32_t p;
  if (!ComputeSeek(pos_, size_, offset, origin, &p)) return false;
  pos_ = p;
  if (position) *position = p;
  return true;
}

// ---------------------------------------------------------------------------

namespace {
constexpr uint32_t kWindowSize = 64 * 1024;
}

bool PlainFileStream::Open(const char* path, int mode) {
  // Closing first means that a failed Open leaves the stream closed, not on its previous file.
  Close();
  if (mode & 0x02) return false;  // the reader never writes
  path_ = path ? path : "";
  file_ = OpenFileSource(path_);
  if (!file_) return false;
  if (file_->Size() > 0xFFFFFFFFu) {
    file_.reset();
    return false;
  }
  size_ = static_cast<uint32_t>(file_->Size());
  pos_ = 0;
  window_.clear();
  windowStart_ = 0;
  isOpen_ = true;
  return true;
}

void PlainFileStream::Close() {
  file_.reset();
  window_.clear();
  size_ = pos_ = 0;
  isOpen_ = false;
}

bool PlainFileStream::Read(void* buffer, uint32_t count, uint32_t* got) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (isOpen_ && done < count && pos_ < size_) {
    // A position outside the window, whether through reading on or a seek either way, loads a new
    // window that starts at that position.
    if (pos_ < windowStart_ || pos_ >= windowStart_ + window_.size()) {
      uint32_t n = std::min(kWindowSize, size_ - pos_);
      window_.resize(n);
      if (!file_->ReadAt(pos_, window_.data(), n)) {
        // A failed load may have left partial bytes; emptying the window keeps later reads from
        // using them.
        window_.clear();
        break;
      }
      windowStart_ = pos_;
    }
    uint32_t inWindow = static_cast<uint32_t>(windowStart_ + window_.size() - pos_);
    // A read may cross windows: 10 bytes at 65530 of a window starting at 0 take 6 from it and 4
    // from the next.
    uint32_t n = std::min(count - done, inWindow);
    std::memcpy(out + done, window_.data() + (pos_ - windowStart_), n);
    done += n;
    pos_ += n;
  }
  if (got) *got = done;
  return done == count;
}

bool PlainFileStream::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return false;
}

bool PlainFileStream::Seek(int32_t offset, int origin, uint32_t* position) {
  if (!isOpen_) return false;
  uint32_t p;
  if (!ComputeSeek(pos_, size_, offset, origin, &p)) return false;
  pos_ = p;
  if (position) *position = p;
  return true;
}

}  // namespace tvstd::xls
