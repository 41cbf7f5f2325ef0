// File encryption through the file access layer; see file_crypt.h.
#include "crypt/file_crypt.h"

#include <memory>
#include <string>
#include <vector>

#include "crypt/cipher.h"
#include "crypt/errors.h"
#include "crypt/text_encoding.h"
#include "fileio/fileio.h"
#include "frame/bytes.h"

namespace tvstd::crypt {
namespace {

// Closes a layer handle when the scope ends.
class Handle {
 public:
  Handle() = default;
  ~Handle() {
    if (h_ != kNoFileHandle) FileClose(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  FileHandle* out() { return &h_; }
  FileHandle get() const { return h_; }

 private:
  FileHandle h_ = kNoFileHandle;
};

// Removes a temporary file whatever happens.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() { FileDelete(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

bool OpenPair(const char* source, const char* destination, Handle& in, Handle& out) {
  return FileOpen(source, kFileRead | kFileShareRead, in.out()) &&
         FileCreate(destination, kFileRead | kFileWrite, out.out());
}

uint32_t StoreLe(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return v;
}

uint32_t Encrypt(const char* source, const char* destination, const char* password, int algorithm) {
  if (!password || !*password) return kErrEmptyPassword;
  Handle in, out;
  if (!OpenPair(source, destination, in, out)) return kErrOpen;
  std::unique_ptr<Cipher> cipher;
  if (uint32_t e = MakeCipher(algorithm, password, cipher)) return e;
  if (!FileSeek(out.get(), 4, 0)) return kErrWrite;
  std::vector<uint8_t> piece(kPieceSize);
  uint32_t sum = 0;
  for (;;) {
    uint32_t got = 0;
    if (!FileRead(in.get(), piece.data(), kPieceSize, &got)) return kErrRead;
    if (got == 0) break;
    for (uint32_t i = 0; i < got; ++i) sum += piece[i];
    cipher->Encrypt(piece.data(), got);
    if (!FileWrite(out.get(), piece.data(), got)) return kErrWrite;
  }
  uint8_t head[4];
  StoreLe(head, sum);
  if (!FileSeek(out.get(), 0, 0) || !FileWrite(out.get(), head, 4)) return kErrWrite;
  return 0;
}

uint32_t Decrypt(const char* source, const char* destination, const char* password, int algorithm) {
  if (!password || !*password) return kErrEmptyPassword;
  Handle in, out;
  if (!OpenPair(source, destination, in, out)) return kErrOpen;
  std::unique_ptr<Cipher> cipher;
  if (uint32_t e = MakeCipher(algorithm, password, cipher)) return e;
  uint8_t head[4];
  uint32_t got = 0;
  if (!FileRead(in.get(), head, 4, &got)) return kErrRead;
  if (got < 4) return kSilentFailure;
  uint32_t sum = LoadLe32(head);
  std::vector<uint8_t> piece(kPieceSize);
  for (;;) {
    if (!FileRead(in.get(), piece.data(), kPieceSize, &got)) return kErrRead;
    if (got == 0) break;
    cipher->Decrypt(piece.data(), got);
    for (uint32_t i = 0; i < got; ++i) sum -= piece[i];
    if (!FileWrite(out.get(), piece.data(), got)) return kErrWrite;
  }
  return sum == 0 ? 0 : kErrBadPassword;
}

// Text form of a whole file, 60,000 input bytes (1000 lines) at a time.
bool EncodeFile(const char* source, const char* destination) {
  Handle in, out;
  if (!OpenPair(source, destination, in, out)) return false;
  constexpr uint32_t kChunk = 1000 * kLineBytes;
  std::vector<uint8_t> buffer(kChunk);
  for (;;) {
    uint32_t got = 0;
    if (!FileRead(in.get(), buffer.data(), kChunk, &got)) return false;
    if (got == 0) return true;
    const std::string text = EncodeText(buffer.data(), got);
    if (!FileWrite(out.get(), text.data(), static_cast<uint32_t>(text.size()))) return false;
  }
}

bool DecodeFile(const char* source, const char* destination) {
  Handle in, out;
  if (!OpenPair(source, destination, in, out)) return false;
  constexpr uint32_t kChunk = 1000 * (kLineChars + 2);
  std::vector<char> buffer(kChunk);
  std::vector<uint8_t> bytes;
  TextDecoder decoder;
  for (;;) {
    uint32_t got = 0;
    if (!FileRead(in.get(), buffer.data(), kChunk, &got)) return false;
    bytes.clear();
    if (got == 0) {
      decoder.Finish(bytes);
    } else {
      decoder.Feed({buffer.data(), got}, bytes);
    }
    if (!bytes.empty() && !FileWrite(out.get(), bytes.data(), static_cast<uint32_t>(bytes.size())))
      return false;
    if (got == 0) return true;
  }
}

// A fresh name in the system's temporary directory, reserved by creating it.
bool MakeTempName(std::string& out) {
  char dir[kMaxPath + 1], name[kMaxPath + 1];
  if (!TempDirectory(dir, sizeof dir) || !TempFileName(dir, "TVC", name, sizeof name)) return false;
  out = name;
  return true;
}

}  // namespace

uint32_t CryptFile(const char* source, const char* destination, const char* password, int algorithm,
                   int format) {
  if (algorithm < 0 || algorithm > 2) return kErrNoAlgorithm;
  if (algorithm == 0) {
    if (format == 0) return FileCopy(source, destination) ? 0 : kErrCopy;
    return EncodeFile(source, destination) ? 0 : kErrEncode;
  }
  if (format == 0) return Encrypt(source, destination, password, algorithm);
  std::string name;
  if (!MakeTempName(name)) return kErrTempFile;
  TempFile temp(name);
  if (uint32_t e = Encrypt(source, temp.path(), password, algorithm)) return e;
  return EncodeFile(temp.path(), destination) ? 0 : kErrEncode;
}

uint32_t UncryptFile(const char* source, const char* destination, const char* password,
                     int algorithm, int format) {
  if (algorithm < 0 || algorithm > 2) return kErrNoAlgorithm;
  if (algorithm == 0) {
    if (format == 0) return FileCopy(source, destination) ? 0 : kErrCopy;
    return DecodeFile(source, destination) ? 0 : kErrDecode;
  }
  if (format == 0) return Decrypt(source, destination, password, algorithm);
  std::string name;
  if (!MakeTempName(name)) return kErrTempFile;
  TempFile temp(name);
  if (!DecodeFile(source, temp.path())) return kErrDecode;
  return Decrypt(temp.path(), destination, password, algorithm);
}

}  // namespace tvstd::crypt
