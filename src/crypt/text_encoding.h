// Printable form of encrypted data: the Base64 alphabet without padding, cut
// into lines of 80 characters ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvstd::crypt {

// Characters per line and input bytes per line.
constexpr size_t kLineChars = 80;
constexpr size_t kLineBytes = 60;

std::string EncodeText(const uint8_t* data, size_t length);
// EncodeText(data, length) appended to out.
void AppendText(const uint8_t* data, size_t length, std::string& out);

// Incremental encoder: the text of everything fed, as EncodeText gives it for
// the whole, handed out a line at a time or more.
class TextEncoder {
 public:
  void Feed(const uint8_t* data, size_t length, std::string& out);
  void Finish(std::string& out);

 private:
  uint8_t line_[kLineBytes];
  size_t held_ = 0;
};

// Decoding skips CR and LF where a group would start and reads any character
// outside the alphabet as 63, so it never fails.
std::vector<uint8_t> DecodeText(std::string_view text);

// Incremental decoder for files read in pieces: feed text, take bytes.
class TextDecoder {
 public:
  void Feed(std::string_view text, std::vector<uint8_t>& out);
  void Finish(std::vector<uint8_t>& out);

 private:
  char group_[4];
  int count_ = 0;
};

}  // namespace tvstd::crypt
