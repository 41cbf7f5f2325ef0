// Replays a stored corpus through a fuzz target without libFuzzer: every file
// of the folder given on the command line goes once through the target's
// LLVMFuzzerTestOneInput, in name order. The target's own checks abort on a
// fault, so ordinary test runs keep every seed and every past finding tested
// with the same check the fuzzer makes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(argv[1], ec))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  if (ec || inputs.empty()) {
    // An empty or missing corpus would pass without testing anything.
    std::fprintf(stderr, "%s: no corpus files\n", argv[1]);
    return 2;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "%s: cannot be read\n", path.string().c_str());
      return 2;
    }
    // A copy of exactly the input's size, so that the sanitizers catch a read
    // past its end; an empty input is handed over as a non-null pointer.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    uint8_t none = 0;
    LLVMFuzzerTestOneInput(copy.empty() ? &none : copy.data(), copy.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
