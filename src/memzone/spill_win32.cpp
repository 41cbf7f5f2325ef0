/*
 * Keeps a spill file on Win32 handles, carried as intptr_t. SpillCreate hands back the open handle
 * and its path; reads and writes first move the handle's file pointer, so calls on one handle must
 * not overlap. SpillDiscard closes, then deletes.
 */
#include <windows.h>

#include <random>

#include "memzone/spill.h"

namespace tvstd {

const char kSpillSeparator = '\\';

bool SpillTempDirectory(std::string* dir) {
  char buf[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buf, buf);
  // A result above MAX_PATH is the buffer size needed, and buf then holds no path.
  if (n == 0 || n > MAX_PATH) return false;
  *dir = std::string(buf, n);
  if (dir->back() != '\\') *dir += '\\';
  return true;
}

bool SpillCreate(const std::string& dir, std::string* path, intptr_t* handle) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937 gen(rd());
  std::uniform_int_distribution<int> pick(0, 35);
  // Keeps Windows from showing error dialogs. The loop leaves by break, not return, so the old
  // mode is always restored.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  bool ok = false;
  for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
    std::string name = dir + "ZT";
    for (int i = 0; i < 6; ++i) name += kChars[pick(gen)];
    // CREATE_NEW never opens an existing file; no sharing keeps it private.
    HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      *path = name;
      *handle = reinterpret_cast<intptr_t>(h);
      ok = true;
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  SetErrorMode(oldMode);
  return ok;
}

namespace {

bool SeekTo(HANDLE h, uint32_t offset) {
  LARGE_INTEGER at;
  // Widening to 64 bits keeps offsets from 2 GB up positive.
  at.QuadPart = offset;
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool SpillWrite(intptr_t handle, uint32_t offset, const void* data, uint32_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  if (!SeekTo(h, offset)) return false;
  DWORD written = 0;
  return WriteFile(h, data, size, &written, nullptr) && written == size;
}

bool SpillRead(intptr_t handle, uint32_t offset, void* data, uint32_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  if (!SeekTo(h, offset)) return false;
  DWORD got = 0;
  // ReadFile succeeds at end of file with fewer bytes, so the count must be compared too.
  return ReadFile(h, data, size, &got, nullptr) && got == size;
}

void SpillDiscard(intptr_t handle, const std::string& path) {
  // The file was opened without sharing, so DeleteFileA would fail while this handle is open.
  if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
  if (!path.empty()) {
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DeleteFileA(path.c_str());
    SetErrorMode(oldMode);
  }
}

}  // namespace tvstd
