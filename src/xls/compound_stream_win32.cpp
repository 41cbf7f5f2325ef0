// Compound files read through the system's structured storage.
#include <objbase.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "xls/biff_stream.h"

namespace tvstd::xls {

struct CompoundFileStream::Impl {
  std::vector<wchar_t> widePath;
  IStorage* storage = nullptr;
  IStream* stream = nullptr;
  // Set only when CoInitializeEx succeeded in Open, so that one CoUninitialize answers each
  // success.
  bool comStarted = false;
  // Records are small: the stream is read through a window of it.
  std::vector<uint8_t> window;
  // Stream offset of window[0]. The window covers the bytes from here up to windowStart +
  // window.size().
  uint32_t windowStart = 0;
  uint32_t pos = 0;

  // The stream goes before its storage, and both before COM is shut down on the thread. Clearing
  // the pointers and the flag makes a second call do nothing.
  void Release() {
    if (stream) stream->Release();
    if (storage) storage->Release();
    stream = nullptr;
    storage = nullptr;
    if (comStarted) CoUninitialize();
    comStarted = false;
  }
};

CompoundFileStream::CompoundFileStream() : impl_(std::make_unique<Impl>()) {}
CompoundFileStream::~CompoundFileStream() { Close(); }

bool CompoundFileStream::Open(const char* path, int mode) {
  Close();
  if (mode & 0x02) return false;
  path_ = path ? path : "";
  // With a source length of -1 the count includes the terminating zero, so the buffer filled below
  // needs no extra element.
  int n = MultiByteToWideChar(CP_ACP, 0, path_.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  impl_->widePath.assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path_.c_str(), -1, impl_->widePath.data(), n);
  // The structured storage needs COM on this thread; a host that already
  // started it in another model is fine too.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // SUCCEEDED also accepts S_FALSE, COM already started in this model, which has to be balanced as
  // well. RPC_E_CHANGED_MODE leaves the flag false, and the open goes on with the COM the host
  // started.
  impl_->comStarted = SUCCEEDED(init);
  HRESULT hr = StgOpenStorage(impl_->widePath.data(), nullptr,
                              STGM_READ | STGM_TRANSACTED | STGM_SHARE_DENY_WRITE, nullptr, 0,
                              &impl_->storage);
  if (FAILED(hr) || !impl_->storage) {
    impl_->storage = nullptr;
    impl_->Release();
    return false;
  }
  hr = impl_->storage->OpenStream(L"Book", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                  &impl_->stream);
  // Only a missing Book leads on to the second name; another error ends the open.
  if (hr == STG_E_FILENOTFOUND)
    hr = impl_->storage->OpenStream(L"Workbook", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                    &impl_->stream);
  if (FAILED(hr) || !impl_->stream) {
    impl_->stream = nullptr;
    impl_->Release();
    return false;
  }
  // STATFLAG_NONAME leaves the name out of the result, so there is no string to free with
  // CoTaskMemFree.
  STATSTG stat{};
  if (FAILED(impl_->stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0xFFFFFFFFull) {
    impl_->Release();
    return false;
  }
  size_ = static_cast<uint32_t>(stat.cbSize.QuadPart);
  impl_->window.clear();
  // With the window empty, the first Read finds its position outside it and loads it.
  impl_->windowStart = impl_->pos = 0;
  isOpen_ = true;
  return true;
}

void CompoundFileStream::Close() {
  if (impl_) impl_->Release();
  size_ = 0;
  isOpen_ = false;
}

// Copies piece by piece out of the window and reloads it when the position lies outside. At the
// end of the stream it returns false, with the bytes that were still there counted in got.
bool CompoundFileStream::Read(void* buffer, uint32_t count, uint32_t* got) {
  Impl& m = *impl_;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (isOpen_ && done < count && m.pos < size_) {
    if (m.pos < m.windowStart || m.pos >= m.windowStart + m.window.size()) {
      uint32_t n = size_ - m.pos < 65536 ? size_ - m.pos : 65536;
      LARGE_INTEGER at;
      at.QuadPart = m.pos;
      ULONG read = 0;
      m.window.resize(n);
      if (FAILED(m.stream->Seek(at, STREAM_SEEK_SET, nullptr)) ||
          FAILED(m.stream->Read(m.window.data(), n, &read)) || read == 0) {
        m.window.clear();
        break;
      }
      // The stream may deliver less than asked. The window shrinks to what came, and the loop
      // fetches the rest on its next turn.
      m.window.resize(read);
      m.windowStart = m.pos;
    }
    uint32_t inWindow = static_cast<uint32_t>(m.windowStart + m.window.size() - m.pos);
    uint32_t n = count - done < inWindow ? count - done : inWindow;
    std::memcpy(out + done, m.window.data() + (m.pos - m.windowStart), n);
    done += n;
    m.pos += n;
  }
  if (got) *got = done;
  return done == count;
}

bool CompoundFileStream::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return false;
}

// Only the position moves. The window stays, so a short step back is served from memory.
bool CompoundFileStream::Seek(int32_t offset, int origin, uint32_t* position) {
  if (!isOpen_) return false;
  uint32_t p;
  if (!ComputeSeek(impl_->pos, size_, offset, origin, &p)) return false;
  impl_->pos = p;
  if (position) *position = p;
  return true;
}

}  // namespace tvstd::xls
