// Runs a fuzz target once on every file named on the command line, as
// libFuzzer does with a corpus, so that each build replays the corpus as an
// ordinary test, with any compiler. With TAVRIN_REPLAY_COUNTS_BEATS (the API
// target), every file whose name starts with "beats_" must reach at least
// one detected beat.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef TAVRIN_REPLAY_COUNTS_BEATS
#  include "api_fuzz.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      ++failures;
      continue;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
#ifdef TAVRIN_REPLAY_COUNTS_BEATS
    const long long before = ApiFuzzBeatsSeen();
#endif
    LLVMFuzzerTestOneInput(input.data(), input.size());
    std::printf("%s: %zu bytes", path.c_str(), input.size());
#ifdef TAVRIN_REPLAY_COUNTS_BEATS
    const long long beats = ApiFuzzBeatsSeen() - before;
    std::printf(", %lld beats", beats);
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (name.rfind("beats_", 0) == 0 && beats == 0) {
      std::printf(" (expected at least one)");
      ++failures;
    }
#endif
    std::printf("\n");
  }
  return failures == 0 ? 0 : 1;
}
