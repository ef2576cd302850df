// Speed and memory of the ECG rhythm analyser, driven as a host drives it:
// one hop (a tenth of a second) pushed and processed at a time.
//
//   analyser_bench --benchmark_filter=RealTime     seconds of ECG per CPU second
//   analyser_bench --benchmark_filter=TrainingStep  the longest single call
//   analyser_bench --benchmark_filter=Memory24h    resident size over a day of signal
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/analyser_host.h"
#include "support/ecg_records.h"
#include "synthetic_ecg.h"
#include "tavrin_utils.h"

namespace {

using tavrin_test::AnalyserPtr;

AnalyserPtr MakeAnalyser(int samplingRate) {
  return tavrin_test::MakeAnalyser(samplingRate, 6 * samplingRate, 50);
}

// Reads the new-beat flag and the results as a host does after a process call.
void ReadResults(_TavrinMathLib* lib) {
  if (!TavrinMathLibRRdetected(lib)) return;
  benchmark::DoNotOptimize(tavrin_test::ReadResults(lib));
  TavrinMathLibSetRRchecked(lib);
}

const std::vector<double>& MitBih100(int samplingRate) {
  static std::vector<double> records[3];
  std::vector<double>& volts = records[samplingRate == 250 ? 0 : samplingRate == 500 ? 1 : 2];
  if (volts.empty()) volts = tavrin_test::LoadEcgVolts("mitdb100", samplingRate);
  return volts;
}

// The record, or nullptr with the benchmark marked skipped when it is missing.
const std::vector<double>* MitBih100OrSkip(benchmark::State& state, int samplingRate) {
  try {
    return &MitBih100(samplingRate);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

// Seconds of ECG analysed per second of CPU over MIT-BIH record 100.
void BM_RealTime(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::vector<double>* volts = MitBih100OrSkip(state, rate);
  if (volts == nullptr) return;
  const size_t hop = static_cast<size_t>(rate / 10);
  for (auto _ : state) {
    AnalyserPtr lib = MakeAnalyser(rate);
    benchmark::DoNotOptimize(tavrin_test::RunHost(lib.get(), *volts, hop).beats.data());
  }
  const double recordSeconds = static_cast<double>(volts->size()) / rate;
  state.counters["x_realtime"] =
      benchmark::Counter(recordSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RealTime)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The longest single processing call is the one that runs training over the
// first six seconds. Each iteration times that call alone; the counters give
// the longest and second longest call over the whole record, each call timed
// at its fastest of several runs.
void BM_TrainingStep(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::vector<double>* volts = MitBih100OrSkip(state, rate);
  if (volts == nullptr) return;
  using Clock = std::chrono::steady_clock;
  const size_t hop = static_cast<size_t>(rate / 10);
  const size_t training = static_cast<size_t>(6 * rate);
  for (auto _ : state) {
    AnalyserPtr lib = MakeAnalyser(rate);
    // Everything up to the training step: those steps do nothing.
    TavrinMathLibPushData(lib.get(), volts->data(), training);
    TavrinMathLibProcessDataArr(lib.get());
    TavrinMathLibPushData(lib.get(), volts->data() + training, hop);
    const auto begin = Clock::now();
    TavrinMathLibProcessDataArr(lib.get());
    const auto end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  }

  // Whole runs over the record, timing every call. A call's cost is its
  // fastest time over the runs, so that a call that the system happened to
  // interrupt does not count as slow: what remains is what the library does
  // (the training step, a buffer that grows or moves).
  constexpr int kRuns = 5;
  const size_t hops = (volts->size() + hop - 1) / hop;
  std::vector<double> fastest(hops, 1e9);
  for (int run = 0; run < kRuns; ++run) {
    AnalyserPtr lib = MakeAnalyser(rate);
    for (size_t h = 0; h < hops; ++h) {
      const size_t start = h * hop;
      TavrinMathLibPushData(lib.get(), volts->data() + start, std::min(hop, volts->size() - start));
      const auto begin = Clock::now();
      TavrinMathLibProcessDataArr(lib.get());
      const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      ReadResults(lib.get());
      fastest[h] = std::min(fastest[h], seconds);
    }
  }
  const size_t worstAt =
      static_cast<size_t>(std::max_element(fastest.begin(), fastest.end()) - fastest.begin());
  double secondWorst = 0.0;
  for (size_t h = 0; h < hops; ++h) {
    if (h != worstAt) secondWorst = std::max(secondWorst, fastest[h]);
  }
  state.counters["worst_call_us"] = fastest[worstAt] * 1e6;
  state.counters["worst_call_at_s"] = static_cast<double>((worstAt + 1) * hop) / rate;
  state.counters["second_worst_call_us"] = secondWorst * 1e6;
}
BENCHMARK(BM_TrainingStep)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Resident set size and its peak (kB) from /proc/self/status.
struct Residency {
  double rssKb = 0.0;
  double peakKb = 0.0;
};

Residency ReadResidency() {
  Residency r;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.rssKb = std::stod(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) r.peakKb = std::stod(line.substr(6));
  }
  return r;
}

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the current
// resident size, so earlier benchmarks of the same process do not count.
void ResetPeakResidency() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// A day of synthetic ECG at 1000 Hz: the analyser's memory must stay flat.
// The peak resident size after the first minute and after 24 hours of signal
// are reported in kB (the whole process: library, benchmark and generator).
void BM_Memory24h(benchmark::State& state) {
  const int rate = 1000;
  const int64_t seconds = state.range(0);
  const size_t hop = static_cast<size_t>(rate / 10);
  Residency afterMinute, atEnd;
  double beats = 0.0;
  for (auto _ : state) {
    ResetPeakResidency();
    SyntheticEcg ecg;
    synthetic_ecg_init(&ecg, rate, 72.0, 24u);
    std::vector<double> block(hop);
    AnalyserPtr lib = MakeAnalyser(rate);
    const int64_t hops = seconds * 10;
    for (int64_t h = 0; h < hops; ++h) {
      synthetic_ecg_fill(&ecg, block.data(), block.size());
      TavrinMathLibPushData(lib.get(), block.data(), block.size());
      TavrinMathLibProcessDataArr(lib.get());
      if (TavrinMathLibRRdetected(lib.get())) {
        beats += 1.0;
        TavrinMathLibSetRRchecked(lib.get());
      }
      if (h + 1 == 600) afterMinute = ReadResidency();
    }
    atEnd = ReadResidency();
  }
  state.counters["peak_rss_1min_kB"] = afterMinute.peakKb;
  state.counters["peak_rss_end_kB"] = atEnd.peakKb;
  state.counters["rss_end_kB"] = atEnd.rssKb;
  state.counters["growth_kB"] = atEnd.peakKb - afterMinute.peakKb;
  state.counters["beats"] = beats;
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(seconds),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Memory24h)->Arg(86400)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
