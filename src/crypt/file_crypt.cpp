// File encryption through the file access layer; see file_crypt.h.
#include "crypt/file_crypt.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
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
  // For the open functions to fill in. Use it on an empty Handle only, as a handle already held
  // would be overwritten without being closed.
  FileHandle* out() { return &h_; }
  FileHandle get() const { return h_; }

 private:
  FileHandle h_ = kNoFileHandle;
};

// Removes a temporary file whatever happens.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  // Runs on each return path of the owner, errors included. Copying is disabled so that only one
  // object deletes the file.
  ~TempFile() { FileDelete(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The source is opened first, so a missing source doesn't create or touch the destination. If the
// second step fails, the caller's Handle still closes the first file.
bool OpenPair(const char* source, const char* destination, Handle& in, Handle& out) {
  return FileOpen(source, kFileRead | kFileShareRead, in.out()) &&
         FileCreate(destination, kFileRead | kFileWrite, out.out());
}

uint32_t StoreLe(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return v;
}

// Reads a layer file in whole pieces: only the last is short.
class PieceReader {
 public:
  explicit PieceReader(FileHandle h) : h_(h) {}
  std::function<bool(uint8_t*, size_t, size_t*)> Fn() {
    return [this](uint8_t* b, size_t want, size_t* got) { return Read(b, want, got); };
  }
  // False on a read failure; *got below want only at the end of the file.
  bool Read(uint8_t* buffer, size_t want, size_t* got) {
    *got = 0;
    while (*got < want) {
      uint32_t n = 0;
      if (!FileRead(h_, buffer + *got, static_cast<uint32_t>(want - *got), &n)) return false;
      if (n == 0) break;
      *got += n;
    }
    return true;
  }

 private:
  FileHandle h_;
};

// Reads the bytes a text-form file stands for, in whole pieces.
class DecodingReader {
 public:
  explicit DecodingReader(FileHandle h) : h_(h), text_(kTextChunk) {}
  std::function<bool(uint8_t*, size_t, size_t*)> Fn() {
    return [this](uint8_t* b, size_t want, size_t* got) { return Read(b, want, got); };
  }
  bool Read(uint8_t* buffer, size_t want, size_t* got) {
    *got = 0;
    while (*got < want) {
      if (at_ == bytes_.size()) {
        if (done_) break;
        if (!Refill()) return false;
        continue;
      }
      const size_t n = std::min(want - *got, bytes_.size() - at_);
      std::memcpy(buffer + *got, bytes_.data() + at_, n);
      at_ += n;
      *got += n;
    }
    return true;
  }

 private:
  static constexpr uint32_t kTextChunk = 1000 * (kLineChars + 2);

  bool Refill() {
    uint32_t n = 0;
    if (!FileRead(h_, text_.data(), kTextChunk, &n)) return false;
    bytes_.clear();
    at_ = 0;
    if (n == 0) {
      decoder_.Finish(bytes_);
      done_ = true;
    } else {
      decoder_.Feed({text_.data(), n}, bytes_);
    }
    return true;
  }

  FileHandle h_;
  std::vector<char> text_;
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
  bool done_ = false;
  TextDecoder decoder_;
};

// Runs a file's pieces through the cipher a batch at a time: while worker
// threads encrypt or decrypt one batch, piece by piece side by side (every
// piece starts afresh), this thread writes the batch before and reads the one
// after, so the I/O hides behind the cipher. The bytes and their order are
// those of the piece-by-piece loop.
class PiecePipeline {
 public:
  // Transforms a piece in place; its share of the sum. Empty: the bytes pass
  // as they are.
  using StepFn = std::function<uint32_t(uint8_t* piece, size_t length)>;
  // Appends the text form of a batch, batch after batch; it then goes out
  // instead of the bytes.
  using EncodeFn = std::function<void(const uint8_t* data, size_t length, std::string& out)>;
  using ReadFn = std::function<bool(uint8_t* buffer, size_t want, size_t* got)>;
  using WriteFn = std::function<bool(const uint8_t* data, size_t length)>;
  enum Outcome { kDone, kReadFailed, kWriteFailed };

  Outcome Run(const ReadFn& read, const WriteFn& write, const StepFn& step, uint32_t* sum,
              const EncodeFn& encode = nullptr) {
    *sum = 0;
    Batch batches[3];
    for (Batch& b : batches) b.data.resize(kBatchPieces * kPieceSize);
    if (!Fill(read, batches[0])) return kReadFailed;
    const Batch* written = nullptr;  // processed, waiting for its write
    for (int at = 0;; at = (at + 1) % 3) {
      Batch& current = batches[at];
      Batch& next = batches[(at + 1) % 3];
      Workers workers(current, step ? &step : nullptr, encode ? &encode : nullptr);
      bool readOk = true, writeOk = true;
      if (written) writeOk = Flush(write, *written, encode != nullptr);
      if (writeOk && !current.last) readOk = Fill(read, next);
      *sum += workers.Join();
      if (!writeOk) return kWriteFailed;
      if (!readOk) return kReadFailed;
      written = &current;
      if (current.last) break;
    }
    return Flush(write, *written, encode != nullptr) ? kDone : kWriteFailed;
  }

 private:
  static constexpr size_t kBatchPieces = 32;

  struct Batch {
    std::vector<uint8_t> data;
    size_t bytes = 0;
    bool last = false;  // the source ended in this batch
    std::string text;   // the batch's text form, when there is one
  };

  // A batch's work off the calling thread, joined by Join or at the end of
  // the scope whatever happens: the pieces shared out among threads, then
  // the text form of the whole.
  class Workers {
   public:
    // Nothing to do: no thread.
    Workers(Batch& batch, const StepFn* step, const EncodeFn* encode) {
      if (!step && !encode) return;
      lead_ = std::thread([this, &batch, step, encode] {
        if (step) Steps(batch, *step);
        if (encode) {
          batch.text.clear();
          (*encode)(batch.data.data(), batch.bytes, batch.text);
        }
      });
    }
    ~Workers() { Join(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    uint32_t Join() {
      if (lead_.joinable()) lead_.join();
      uint32_t s = 0;
      for (uint32_t x : sums_) s += x;
      return s;
    }

   private:
    void Steps(Batch& batch, const StepFn& step) {
      const size_t pieces = (batch.bytes + kPieceSize - 1) / kPieceSize;
      unsigned n = std::thread::hardware_concurrency();
      n = n < 1 ? 1 : n > 4 ? 4 : n;
      if (n > pieces) n = static_cast<unsigned>(pieces < 1 ? 1 : pieces);
      sums_.assign(n, 0);
      auto share = [&](unsigned t) {
        uint32_t s = 0;
        for (size_t p = t; p < pieces; p += n) {
          const size_t from = p * kPieceSize;
          const size_t len = std::min<size_t>(kPieceSize, batch.bytes - from);
          s += step(batch.data.data() + from, len);
        }
        sums_[t] = s;
      };
      std::vector<std::thread> helpers;
      for (unsigned t = 1; t < n; ++t) helpers.emplace_back(share, t);
      share(0);
      for (std::thread& h : helpers) h.join();
    }

    std::thread lead_;
    std::vector<uint32_t> sums_;
  };

  // A whole batch in one read: the pieces are where they fall in it.
  static bool Fill(const ReadFn& read, Batch& b) {
    if (!read(b.data.data(), b.data.size(), &b.bytes)) return false;
    b.last = b.bytes < b.data.size();
    return true;
  }
  static bool Flush(const WriteFn& write, const Batch& b, bool text) {
    if (text)
      return b.text.empty() ||
             write(reinterpret_cast<const uint8_t*>(b.text.data()), b.text.size());
    return b.bytes == 0 || write(b.data.data(), b.bytes);
  }
};

PiecePipeline::StepFn EncryptStep(const Cipher& cipher) {
  return [&cipher](uint8_t* p, size_t n) {
    const uint32_t s = ByteSum(p, n);
    cipher.Encrypt(p, n);
    return s;
  };
}

PiecePipeline::StepFn DecryptStep(const Cipher& cipher) {
  return [&cipher](uint8_t* p, size_t n) {
    cipher.Decrypt(p, n);
    return ByteSum(p, n);
  };
}

PiecePipeline::WriteFn LayerWriter(FileHandle h) {
  return [h](const uint8_t* p, size_t n) {
    // The layer writes at most 4 GB a call; a batch is far below.
    return FileWrite(h, p, static_cast<uint32_t>(n));
  };
}

uint32_t Encrypt(const char* source, const char* destination, const char* password, int algorithm) {
  if (!password || !*password) return kErrEmptyPassword;
  Handle in, out;
  if (!OpenPair(source, destination, in, out)) return kErrOpen;
  std::unique_ptr<Cipher> cipher;
  if (uint32_t e = MakeCipher(algorithm, password, cipher)) return e;
  if (!FileSeek(out.get(), 4, 0)) return kErrWrite;
  PieceReader reader(in.get());
  uint32_t sum = 0;
  switch (PiecePipeline().Run(reader.Fn(), LayerWriter(out.get()), EncryptStep(*cipher), &sum)) {
    case PiecePipeline::kReadFailed: return kErrRead;
    case PiecePipeline::kWriteFailed: return kErrWrite;
    case PiecePipeline::kDone: break;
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
  PieceReader reader(in.get());
  uint32_t sum = 0;
  switch (PiecePipeline().Run(reader.Fn(), LayerWriter(out.get()), DecryptStep(*cipher), &sum)) {
    case PiecePipeline::kReadFailed: return kErrRead;
    case PiecePipeline::kWriteFailed: return kErrWrite;
    case PiecePipeline::kDone: break;
  }
  return sum == LoadLe32(head) ? 0 : kErrBadPassword;
}

// Text form of a whole file, 60,000 input bytes (1000 lines) at a time.
bool EncodeFile(const char* source, const char* destination) {
  Handle in, out;
  if (!OpenPair(source, destination, in, out)) return false;
  // A whole number of lines, because each EncodeText call stands alone and carries nothing over
  // from the one before.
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
  // Lives outside the loop so that input split between two reads is still decoded as one stream.
  TextDecoder decoder;
  for (;;) {
    uint32_t got = 0;
    if (!FileRead(in.get(), buffer.data(), kChunk, &got)) return false;
    bytes.clear();
    // The end of the file still has to pass through Finish, whose bytes are written below; that is
    // why the return on got == 0 comes after the write.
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

uint32_t EncryptToSink(const char* source, const ByteSink& sink, const char* password,
                       int algorithm, bool text) {
  if (algorithm != 0 && (!password || !*password)) return kErrEmptyPassword;
  const uint32_t writeError = text ? kErrEncode : algorithm == 0 ? kErrCopy : kErrWrite;
  const uint32_t readError = algorithm == 0 ? writeError : kErrRead;
  Handle in;
  if (!FileOpen(source, kFileRead | kFileShareRead, in.out()))
    return algorithm == 0 ? writeError : kErrOpen;
  std::unique_ptr<Cipher> cipher;
  if (algorithm != 0)
    if (uint32_t e = MakeCipher(algorithm, password, cipher)) return e;
  PieceReader reader(in.get());
  // The text form is made a batch at a time on the pipeline's workers; the
  // sum's four bytes go first into the same encoder.
  TextEncoder encoder;
  std::string lead;
  const PiecePipeline::EncodeFn encode = [&encoder](const uint8_t* p, size_t n, std::string& out) {
    encoder.Feed(p, n, out);
  };
  auto put = [&](const uint8_t* p, size_t n) {
    if (!text) return n == 0 || sink(p, n);
    lead.clear();
    encoder.Feed(p, n, lead);
    return lead.empty() || sink(reinterpret_cast<const uint8_t*>(lead.data()), lead.size());
  };
  std::vector<uint8_t> piece(kPieceSize);
  size_t got = 0;
  if (cipher) {
    // The sum leads the cipher text: a first pass over the source.
    uint32_t sum = 0;
    do {
      if (!reader.Read(piece.data(), kPieceSize, &got)) return readError;
      sum += ByteSum(piece.data(), got);
    } while (got == kPieceSize);
    if (!FileSeek(in.get(), 0, 0)) return readError;
    uint8_t head[4];
    StoreLe(head, sum);
    if (!put(head, 4)) return writeError;
  }
  uint32_t ignored = 0;
  const PiecePipeline::StepFn step = cipher ? EncryptStep(*cipher) : nullptr;
  switch (PiecePipeline().Run(reader.Fn(), sink, step, &ignored,
                              text ? encode : PiecePipeline::EncodeFn())) {
    case PiecePipeline::kReadFailed: return readError;
    case PiecePipeline::kWriteFailed: return writeError;
    case PiecePipeline::kDone: break;
  }
  if (!text) return 0;
  lead.clear();
  encoder.Finish(lead);
  return lead.empty() || sink(reinterpret_cast<const uint8_t*>(lead.data()), lead.size())
             ? 0
             : writeError;
}

template <typename Reader>
uint32_t DecryptToSink(Reader& reader, const ByteSink& sink, Cipher* cipher, uint32_t readError) {
  uint8_t head[4];
  size_t got = 0;
  uint32_t expected = 0;
  if (cipher) {
    if (!reader.Read(head, 4, &got)) return readError;
    if (got < 4) return kSilentFailure;
    expected = LoadLe32(head);
  }
  const uint32_t writeError = cipher ? kErrWrite : readError;
  const PiecePipeline::StepFn step = cipher ? DecryptStep(*cipher) : nullptr;
  uint32_t sum = 0;
  switch (PiecePipeline().Run(reader.Fn(), sink, step, &sum)) {
    case PiecePipeline::kReadFailed: return readError;
    case PiecePipeline::kWriteFailed: return writeError;
    case PiecePipeline::kDone: break;
  }
  return sum == expected ? 0 : kErrBadPassword;
}

// A fresh name in the system's temporary directory, reserved by creating it.
bool MakeTempName(std::string& out) {
  char dir[kMaxPath + 1], name[kMaxPath + 1];
  if (!TempDirectory(dir, sizeof dir) || !TempFileName(dir, "TVC", name, sizeof name)) return false;
  out = name;
  return true;
}

}  // namespace

uint32_t CryptFileToSink(const char* source, const ByteSink& sink, const char* password,
                         int algorithm, int format) {
  if (algorithm < 0 || algorithm > 2) return kErrNoAlgorithm;
  return EncryptToSink(source, sink, password, algorithm, format != 0);
}

uint32_t UncryptFileToSink(const char* source, const ByteSink& sink, const char* password,
                           int algorithm, int format) {
  if (algorithm < 0 || algorithm > 2) return kErrNoAlgorithm;
  if (algorithm != 0 && (!password || !*password)) return kErrEmptyPassword;
  const bool text = format != 0;
  // What a failure to read (or decode) the source is called here.
  const uint32_t readError = text ? kErrDecode : algorithm == 0 ? kErrCopy : kErrRead;
  Handle in;
  if (!FileOpen(source, kFileRead | kFileShareRead, in.out()))
    return algorithm == 0 || text ? readError : kErrOpen;
  std::unique_ptr<Cipher> cipher;
  if (algorithm != 0)
    if (uint32_t e = MakeCipher(algorithm, password, cipher)) return e;
  if (text) {
    DecodingReader reader(in.get());
    return DecryptToSink(reader, sink, cipher.get(), readError);
  }
  PieceReader reader(in.get());
  return DecryptToSink(reader, sink, cipher.get(), readError);
}

// Algorithm 0 ignores the password and only copies the file or turns it into text. With a cipher
// and a nonzero format, the encrypted data goes to a temporary file first and its text form to the
// destination.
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
  // Takes charge of the file as soon as its name is reserved, so a failure in either later step
  // still removes it.
  TempFile temp(name);
  // Encrypt closes its handles on return, before EncodeFile opens the same file for reading.
  if (uint32_t e = Encrypt(source, temp.path(), password, algorithm)) return e;
  return EncodeFile(temp.path(), destination) ? 0 : kErrEncode;
}

// Mirrors CryptFile in reverse order: text is decoded first, then decrypted. The encrypted file
// records neither algorithm nor format, so the caller must pass the values used to make it.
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
