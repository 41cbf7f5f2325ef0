// Global allocation functions that count the heap bytes in use and the most in
// use since the last mark, for tests and benchmarks that bound an engine's
// memory. They replace the program's operator new and delete: include this
// header in exactly one source file of a program.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tvstd::testing {

inline std::atomic<int64_t> gHeapLive{0}, gHeapPeak{0};

// Starts a new peak at what is in use now; answers that.
inline int64_t MarkHeapPeak() {
  const int64_t now = gHeapLive.load();
  gHeapPeak = now;
  return now;
}

}  // namespace tvstd::testing

// Each block carries its size in a header of the largest alignment, so that
// every delete finds the header its new put there.
void* operator new(std::size_t size) {
  using tvstd::testing::gHeapLive, tvstd::testing::gHeapPeak;
  constexpr std::size_t kHead = alignof(std::max_align_t);
  auto* p = static_cast<unsigned char*>(std::malloc(size + kHead));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, &size, sizeof size);
  const int64_t live = gHeapLive += static_cast<int64_t>(size);
  int64_t peak = gHeapPeak;
  while (live > peak && !gHeapPeak.compare_exchange_weak(peak, live)) {
  }
  return p + kHead;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  constexpr std::size_t kHead = alignof(std::max_align_t);
  // Through an integer: GCC takes the step back for an out-of-bounds index.
  auto* head = reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(p) - kHead);
  std::size_t size;
  std::memcpy(&size, head, sizeof size);
  tvstd::testing::gHeapLive -= static_cast<int64_t>(size);
  std::free(head);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nt) noexcept {
  return operator new(size, nt);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
