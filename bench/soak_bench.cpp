// A day of synthetic ECG at 1000 Hz pushed in blocks of random size, from one
// sample up to the largest push the header allows (14899 samples). A second
// analyser gets the same samples one at a time, each processed. After every
// block call the first must read exactly what the second reads after the
// same sample: every result and both flags, bit for bit (the flag up when the
// second accepted a beat since the block before). Run once by hand; it takes
// a few minutes.
//
//   soak_bench --benchmark_filter=Soak24hBlocks/86400   (/3600: an hour)
//
// Reported: mismatching calls and restarts (both must be 0), calls with a
// beat, and the peak resident size after the first minute and at the end (kB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/analyser_host.h"
#include "synthetic_ecg.h"
#include "tavrin_utils.h"

namespace {

using tavrin_test::AnalyserPtr;

AnalyserPtr MakeAnalyser(int samplingRate) {
  return tavrin_test::MakeAnalyser(samplingRate, 6 * samplingRate, 50);
}

double PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0.0;
}

void BM_Soak24hBlocks(benchmark::State& state) {
  const int rate = 1000;
  const int64_t samples = state.range(0) * rate;
  const int64_t largestPush = 15000 - rate / 10 - 1;
  double mismatches = 0.0, restarts = 0.0, beats = 0.0, calls = 0.0;
  double peakAfterMinute = 0.0, peakAtEnd = 0.0;
  for (auto _ : state) {
    SyntheticEcg ecg;
    synthetic_ecg_init(&ecg, rate, 72.0, 24u);
    std::mt19937_64 rng(20261212);
    std::uniform_int_distribution<int64_t> blockSize(1, largestPush);
    AnalyserPtr blocks = MakeAnalyser(rate);
    AnalyserPtr single = MakeAnalyser(rate);
    std::vector<double> block(static_cast<size_t>(largestPush));
    for (int64_t done = 0; done < samples;) {
      const int64_t n = std::min(blockSize(rng), samples - done);
      synthetic_ecg_fill(&ecg, block.data(), static_cast<size_t>(n));
      tavrin_test::PushOneByOne(single.get(), block.data(), static_cast<size_t>(n));
      TavrinMathLibPushData(blocks.get(), block.data(), static_cast<size_t>(n));
      TavrinMathLibProcessDataArr(blocks.get());
      calls += 1.0;
      const tavrin_test::Reading mine = tavrin_test::ReadAll(blocks.get());
      if (mine.corrupted) restarts += 1.0;
      if (mine.newBeat) beats += 1.0;
      if (!tavrin_test::SameBits(mine, tavrin_test::ReadAll(single.get()))) mismatches += 1.0;
      TavrinMathLibSetRRchecked(blocks.get());
      TavrinMathLibSetRRchecked(single.get());
      const int64_t before = done;
      done += n;
      if (before < 60 * rate && done >= 60 * rate) peakAfterMinute = PeakResidentKb();
    }
    peakAtEnd = PeakResidentKb();
  }
  state.counters["mismatches"] = mismatches;
  state.counters["restarts"] = restarts;
  state.counters["calls"] = calls;
  state.counters["calls_with_beats"] = beats;
  state.counters["peak_rss_1min_kB"] = peakAfterMinute;
  state.counters["peak_rss_end_kB"] = peakAtEnd;
}
BENCHMARK(BM_Soak24hBlocks)->Arg(3600)->Arg(86400)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
