// Compound files read by the component's own reader: the workbook stream is
// copied out once and then read from memory.
#include "xls/biff_stream.h"
#include "xls/cfb.h"

namespace tvstd::xls {

struct CompoundFileStream::Impl {
  MemoryBiffStream stream;
};

CompoundFileStream::CompoundFileStream() : impl_(std::make_unique<Impl>()) {}
CompoundFileStream::~CompoundFileStream() = default;

bool CompoundFileStream::Open(const char* path, int mode) {
  // Closing first means that each failure below leaves the object closed with size 0 instead of
  // still serving the file opened before.
  Close();
  if (mode & 0x02) return false;
  path_ = path ? path : "";
  std::unique_ptr<ByteSource> file = OpenFileSource(path_);
  if (!file) return false;
  std::vector<uint8_t> data;
  // The order matters for a file that holds both streams: Book is tried first and wins. A damaged
  // container and one with neither name fail alike here.
  if (ReadCompoundStream(*file, {u"Book", u"Workbook"}, &data) != CfbResult::kOk) return false;
  // size_ and the seek positions are 32-bit, so a longer stream is refused rather than cut by the
  // narrowing.
  if (data.size() > 0xFFFFFFFFu) return false;
  impl_->stream.Assign(std::move(data));
  size_ = impl_->stream.size_;
  isOpen_ = true;
  return true;
}

void CompoundFileStream::Close() {
  impl_->stream.Close();
  size_ = 0;
  isOpen_ = false;
}

bool CompoundFileStream::Read(void* buffer, uint32_t count, uint32_t* got) {
  return impl_->stream.Read(buffer, count, got);
}

bool CompoundFileStream::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return false;
}

bool CompoundFileStream::Seek(int32_t offset, int origin, uint32_t* position) {
  return impl_->stream.Seek(offset, origin, position);
}

}  // namespace tvstd::xls
