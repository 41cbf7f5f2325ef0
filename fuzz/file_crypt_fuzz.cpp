// Encrypted files are outside input: a container (the sum, then the pieces,
// bare or in the text form) of any bytes is decrypted with a fixed password
// through the file layer, and must be refused or decrypted without fault. A
// bare container that decrypts with a matching sum is the one encrypting its
// plain text gives back.
#include <cstdint>
#include <vector>

#include "crypt/file_crypt.h"
#include "scratch_folder.h"

using namespace tvstd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the algorithm (1 or 2) and the form (bare or text).
  if (size < 1) return 0;
  const int algorithm = 1 + (data[0] & 1);
  const int format = (data[0] >> 1) & 1;
  fuzz::ScratchFolder& folder = fuzz::ScratchFolder::Get();
  const std::string input = folder.Path("input.bin"), plain = folder.Path("plain.bin"),
                    again = folder.Path("again.bin");
  if (!folder.Write(input, data + 1, size - 1)) return 0;
  const uint32_t code = crypt::UncryptFile(input.c_str(), plain.c_str(), "fuzz", algorithm, format);
  if (code != 0 || format != 0) return 0;
  if (crypt::CryptFile(plain.c_str(), again.c_str(), "fuzz", algorithm, 0) != 0) __builtin_trap();
  std::vector<uint8_t> bytes;
  if (!fuzz::ScratchFolder::Read(again, &bytes) ||
      bytes != std::vector<uint8_t>(data + 1, data + size))
    __builtin_trap();
  return 0;
}
