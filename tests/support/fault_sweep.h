// Injected failures of the file layer's system primitives, and the sweep that
// repeats an operation with the failure at the first, second, third ... call
// of the chosen kinds until the operation no longer reaches the failing call.
// The injector puts a table of its own in place of the system primitives for
// its life: calls of the chosen kinds are counted and the n-th one fails; a
// failing write is torn (half of its bytes reach the file), as a full disk or
// a pulled medium leaves it. Every open that creates or truncates a file is
// logged, failing or not.
//
// One injector at a time; it is driven from the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fileio/os.h"

namespace tvstd::testing {

enum FaultKind : unsigned {
  kFaultWrite = 1,   // torn: half the bytes are written, then the call fails
  kFaultSetEnd = 2,  // truncation
  kFaultRename = 4,
  kFaultCreate = 8,  // an open that creates or truncates
  kFaultOpen = 16,   // any open
  kFaultFlush = 32,
  kFaultCopy = 64,
  kFaultDelete = 128,
};
// What changes files: writes, truncations and renames.
constexpr unsigned kFaultChanges = kFaultWrite | kFaultSetEnd | kFaultRename;

class FaultInjector {
 public:
  explicit FaultInjector(unsigned kinds) {
    State& s = Current();
    s = State{};
    s.kinds = kinds;
    s.base = fsos::Os();
    s.table = s.base;
    s.table.open = OpenCall;
    s.table.write = WriteCall;
    s.table.setEnd = SetEndCall;
    s.table.flush = FlushCall;
    s.table.rename = RenameCall;
    s.table.copy = CopyCall;
    s.table.deleteFile = DeleteCall;
    s.previous = &fsos::Os();
    fsos::SetOsCalls(&s.table);
  }
  ~FaultInjector() {
    State& s = Current();
    fsos::SetOsCalls(s.previous == &fsos::PlatformOsCalls() ? nullptr : s.previous);
  }
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  // Counts calls from now; the n-th fails (0: count only).
  void Arm(int n) {
    State& s = Current();
    s.armed = true;
    s.failAt = n;
    s.calls = 0;
    s.fired = false;
  }
  void Disarm() { Current().armed = false; }
  // Calls counted since Arm, and whether the failure was injected.
  int Calls() const { return Current().calls; }
  bool Fired() const { return Current().fired; }

  // Runs a set-up step inside an armed operation without counting its calls.
  template <typename F>
  decltype(auto) Quietly(F&& f) {
    struct Hold {
      Hold() { ++Current().quiet; }
      ~Hold() { --Current().quiet; }
    } hold;
    return std::forward<F>(f)();
  }

  // Paths opened for creation (or truncation) since the injector came, in order.
  const std::vector<std::string>& Created() const { return Current().created; }
  void ClearCreated() { Current().created.clear(); }

 private:
  struct State {
    unsigned kinds = 0;
    bool armed = false;
    int failAt = 0;
    int calls = 0;
    bool fired = false;
    int quiet = 0;
    std::vector<std::string> created;
    fsos::OsCalls base{};
    fsos::OsCalls table{};
    const fsos::OsCalls* previous = nullptr;
  };
  static State& Current() {
    static State state;
    return state;
  }
  // Whether this call of the kind is the one to fail.
  static bool Hit(unsigned kind) {
    State& s = Current();
    if (!s.armed || s.quiet || !(s.kinds & kind)) return false;
    if (++s.calls != s.failAt) return false;
    s.fired = true;
    return true;
  }

  static uint32_t OpenCall(const char* path, uint16_t mode, fsos::OsHandle* out) {
    const bool creates = !(mode & kFileMustExist);
    if (creates) Current().created.emplace_back(path);
    // Both kinds asked for count such an open once.
    if (Hit(creates ? kFaultCreate | kFaultOpen : kFaultOpen)) {
      *out = fsos::kNoOsHandle;
      return kErrAccessDenied;
    }
    return Current().base.open(path, mode, out);
  }
  static uint32_t WriteCall(fsos::OsHandle h, const void* buffer, uint32_t count, uint32_t* done) {
    if (Hit(kFaultWrite)) {
      *done = 0;
      if (count / 2) Current().base.write(h, buffer, count / 2, done);
      return kErrDiskFull;
    }
    return Current().base.write(h, buffer, count, done);
  }
  static uint32_t SetEndCall(fsos::OsHandle h) {
    return Hit(kFaultSetEnd) ? kErrDiskFull : Current().base.setEnd(h);
  }
  static uint32_t FlushCall(fsos::OsHandle h) {
    return Hit(kFaultFlush) ? kErrWriteFault : Current().base.flush(h);
  }
  static uint32_t RenameCall(const char* from, const char* to) {
    return Hit(kFaultRename) ? kErrAccessDenied : Current().base.rename(from, to);
  }
  static uint32_t CopyCall(const char* from, const char* to) {
    return Hit(kFaultCopy) ? kErrDiskFull : Current().base.copy(from, to);
  }
  static uint32_t DeleteCall(const char* path) {
    return Hit(kFaultDelete) ? kErrAccessDenied : Current().base.deleteFile(path);
  }
};

// Runs op(faults) with the n-th call of the kinds failing, for n = 1, 2, ...
// until a run no longer reaches its n-th call, and check(n, result, fired)
// after every run (the last one ran without failure). Answers the number of
// runs.
template <typename Op, typename Check>
int FaultSweep(unsigned kinds, Op op, Check check, int limit = 20000) {
  FaultInjector faults(kinds);
  int n = 1;
  for (;; ++n) {
    faults.Arm(n);
    auto result = op(faults);
    const bool fired = faults.Fired();
    faults.Disarm();
    check(n, result, fired);
    if (!fired) break;
    if (n >= limit) {
      ADD_FAILURE() << "the operation still reaches call " << n;
      break;
    }
  }
  return n;
}

}  // namespace tvstd::testing
