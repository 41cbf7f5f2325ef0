// Compound files read through the system's structured storage.
#include <objbase.h>
#include <windows.h>

#include <vector>

#include "xls/biff_stream.h"

namespace tvstd::xls {

struct CompoundFileStream::Impl {
  std::vector<wchar_t> widePath;
  IStorage* storage = nullptr;
  IStream* stream = nullptr;
  bool comStarted = false;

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
  int n = MultiByteToWideChar(CP_ACP, 0, path_.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  impl_->widePath.assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path_.c_str(), -1, impl_->widePath.data(), n);
  // The structured storage needs COM on this thread; a host that already
  // started it in another model is fine too.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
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
  if (hr == STG_E_FILENOTFOUND)
    hr = impl_->storage->OpenStream(L"Workbook", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                    &impl_->stream);
  if (FAILED(hr) || !impl_->stream) {
    impl_->stream = nullptr;
    impl_->Release();
    return false;
  }
  STATSTG stat{};
  if (FAILED(impl_->stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 0xFFFFFFFFull) {
    impl_->Release();
    return false;
  }
  size_ = static_cast<uint32_t>(stat.cbSize.QuadPart);
  isOpen_ = true;
  return true;
}

void CompoundFileStream::Close() {
  if (impl_) impl_->Release();
  size_ = 0;
  isOpen_ = false;
}

bool CompoundFileStream::Read(void* buffer, uint32_t count, uint32_t* got) {
  ULONG n = 0;
  bool ok = isOpen_ && SUCCEEDED(impl_->stream->Read(buffer, count, &n));
  if (got) *got = ok ? n : 0;
  return ok && n == count;
}

bool CompoundFileStream::Write(const void*, uint32_t, uint32_t* written) {
  if (written) *written = 0;
  return false;
}

bool CompoundFileStream::Seek(int32_t offset, int origin, uint32_t* position) {
  if (!isOpen_ || origin < 0 || origin > 2) return false;
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER now;
  if (FAILED(impl_->stream->Seek(move, static_cast<DWORD>(origin), &now))) return false;
  if (position) *position = static_cast<uint32_t>(now.QuadPart);
  return true;
}

}  // namespace tvstd::xls
